#include "NoteText.h"

#include "core/Text.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace NoteRules {

QString StoredForm(const QString& edited)
{
    QString text = edited.trimmed();
    text.replace(u"\r\n"_s, Str(NotesText::kBreak));
    text.replace(u'\n', Str(NotesText::kBreak));
    text.replace(u'\r', Str(NotesText::kBreak));
    return text;
}

QString EditedForm(const QString& stored)
{
    QString text = stored.trimmed();
    text.replace(Str(NotesText::kBreak), u"\n"_s);
    return text;
}

int Length(const QString& edited)
{
    return int(edited.size() + edited.count(u'\n'));
}

QString Counter(const QString& edited)
{
    return QString::number(Length(edited)) + u'/' + QString::number(kLimit);
}

namespace {

// The longest piece of text, from its start, that takes at most room characters.
QString Fitting(const QString& text, int room)
{
    QString out;
    int used = 0;
    for (const QChar c : text) {
        const int size = c == u'\n' ? 2 : 1;
        if (used + size > room)
            break;
        used += size;
        out += c;
    }
    return out;
}

} // namespace

Edit Limited(const QString& before, const QString& after, int caret)
{
    if (Length(after) <= kLimit)
        return {after, caret};
    // The edit replaced the middle of the old text by the middle of the new one.
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QString head = after.left(prefix);
    const QString tail = after.right(suffix);
    const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
    const QString kept = Fitting(inserted, std::max(0, kLimit - Length(head) - Length(tail)));
    return {head + kept + tail, int(prefix + kept.size())};
}

// The stamp is cut to the room left rather than let through whole: a note longer than its 250-character
// column of the auctions file would lose its end, not the stamp, at the next save.
Edit InsertStamp(const QString& text, int caret, const QString& stamp)
{
    caret = std::clamp(caret, 0, int(text.size()));
    const QString kept = Fitting(stamp, std::max(0, kLimit - Length(text)));
    return {text.left(caret) + kept + text.mid(caret), caret + int(kept.size())};
}

bool IsStampKey(int key, quint32 nativeScanCode, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier)) != Qt::ControlModifier)
        return false;
#ifdef Q_OS_WIN
    constexpr quint32 kSemicolonPlace = 0x27; // the set-1 scan code
#else
    constexpr quint32 kSemicolonPlace = 47; // the X keycode of the evdev key, as X11 and Wayland give it
#endif
    if (nativeScanCode != 0)
        return nativeScanCode == kSemicolonPlace;
    return key == Qt::Key_Semicolon;
}

} // namespace NoteRules
