#pragma once

#include <QString>
#include <Qt>

// A listing's note as the notes dialog edits it, without widgets. The note is kept on one line, each line
// break written as "&!"; the editor shows real line breaks. A line break counts two characters, as it does
// in the stored form, so a note that fits the editor fits its 250-character column of the auctions file.

namespace NotesText {
inline constexpr char16_t kCaptionLead[] = u"Notes on eBay Auction ";
inline constexpr char16_t kLoadContext[] = u"frmNotes.Form_Load";
inline constexpr char16_t kUnloadContext[] = u"frmNotes.Form_Unload";
inline constexpr char16_t kOkContext[] = u"frmNotes.cmdOK_Click";
inline constexpr char16_t kCancelContext[] = u"frmNotes.cmdCancel_Click";
inline constexpr char16_t kClearContext[] = u"frmNotes.cmdClear_Click";
inline constexpr char16_t kChangeContext[] = u"frmNotes.txtNotes_Change";
inline constexpr char16_t kKeyDownContext[] = u"frmNotes.txtNotes_KeyDown";
inline constexpr char16_t kDisplaying[] = u"Displaying Notes screen";
inline constexpr char16_t kUnchanged[] = u"Closing Notes screen without changing anything";
inline constexpr char16_t kSaving[] = u"Saving updated notes on auction ";
inline constexpr char16_t kClosing[] = u"Closing Notes screen";
inline constexpr char16_t kOpeningContext[] = u"frmAuctions.mnuActionNotes_Click";
inline constexpr char16_t kOpening[] = u"Opening Auction Notes Screen";
inline constexpr char16_t kBreak[] = u"&!";
} // namespace NotesText

namespace NoteRules {

inline constexpr int kLimit = 250;

// The stored form: blanks trimmed at both ends, every line break as "&!".
QString StoredForm(const QString& edited);
// The editor's form of a stored note.
QString EditedForm(const QString& stored);
// The length the note takes when stored (before trimming).
int Length(const QString& edited);
// "37/250".
QString Counter(const QString& edited);

struct Edit
{
    QString Text;
    int Caret = 0;
};

// An edit that went past the limit, cut back: the text it inserted keeps only what fits, and the caret
// follows it. An edit within the limit comes back unchanged, its caret at caret.
Edit Limited(const QString& before, const QString& after, int caret);

// The date stamp inserted at the caret, as far as it fits; the caret then stands right after it.
Edit InsertStamp(const QString& text, int caret, const QString& stamp);

// Whether a key press inserts the date stamp: Ctrl with the key that carries ";" on a US keyboard, found
// by its place on the keyboard (the scan code), so every layout uses the same key ("ö" on a German one,
// "m" on a French one). A platform that gives no scan code falls back on the ";" character.
bool IsStampKey(int key, quint32 nativeScanCode, Qt::KeyboardModifiers modifiers);

} // namespace NoteRules
