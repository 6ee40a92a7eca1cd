#pragma once

#include <QString>

class Auctions;

// File > Export for Excel, after the save-file dialog. The window stops its refresh timer, asks for the
// name, calls RunExportCommand and starts the timer again; everything between lives here so that it runs
// without a window. Questions and results go through Ui().MessageBox.
enum class ExportOutcome {
    NoFileName,     // the dialog gave no name: nothing happens
    SameAsOpenFile, // the name is the open auctions file: refused
    NotReplaced,    // the file exists and the user kept it
    Exported,
    Failed, // ExportToExcel failed (logged) or the command itself failed
};

// chosenName as the dialog gave it; currentAuctionsFile the path of the open auctions file.
ExportOutcome RunExportCommand(Auctions& list, const QString& chosenName, const QString& currentAuctionsFile);

namespace ExportText {
inline constexpr char16_t kContext[] = u"Auctions.ExportToExcel";
inline constexpr char16_t kCommandContext[] = u"frmAuctions.mnuFileExport_Click";
inline constexpr char16_t kExporting[] = u"Exporting auctions to ";
inline constexpr char16_t kFinished[] = u"Finished exporting file. ";
inline constexpr char16_t kRecordsWritten[] = u" records written";
inline constexpr char16_t kDialogFilter[] = u"Auction Files (*.prn)|*.prn|All Files (*.*)|*.*";
inline constexpr char16_t kSameFileTitle[] = u"File Error";
inline constexpr char16_t kSameFileText[] =
    u"You can not save an export file to the save file name as the current open auctions file";
inline constexpr char16_t kOverwriteTitle[] = u"Overwrite File?";
inline constexpr char16_t kOverwriteLead[] = u"The file ";
inline constexpr char16_t kOverwriteTail[] = u" already exists. Do you wish to replace it?";
inline constexpr char16_t kExportedTitle[] = u"File Exported";
inline constexpr char16_t kExportedText[] =
    u"Your file has been exported to a tab-delimited file that can now be imported into Excel";
inline constexpr char16_t kFailedTitle[] = u"Export Error";
inline constexpr char16_t kFailedText[] = u"There was a problem exporting your file.";
} // namespace ExportText
