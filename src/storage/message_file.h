// Message files (.msg9): every message of the system, from a mailing's draft to the response,
// client and report templates, kept as one UTF-16LE text file, and the message object that the
// editor fills and saves and that the editor and the service load.
//
// The file is a run of whole lines, CR LF each:
//   // Calvetta                      (anything before the info marker is ignored)
//   <<<__TAVO__INFO__PART__>>>
//   list id, subject, list name, description, To form, unsubscribe switch   (one line each)
//   <<<__TAVO__TEXT__PART__>>>      then the text body
//   <<<__TAVO__HTML__PART__>>>      then "<!-- TAVOSOURCEMODE -->" in source mode, then the HTML body
//   <<<__TAVO__FILE__PART__>>>      then three lines per attachment: path, name, size
//   <<<__TAVO__CID__PART__>>>       then four lines per image: path, content id, MIME type, size
// Bodies are not escaped: a body line that reads like a marker ends its section.
#pragma once

#include <QString>
#include <QStringList>

namespace calvetta::storage {

inline constexpr char kDefaultListId[] = "DEFAULT"; // info lines 1 and 3 of a message of no list
inline constexpr char kUnsubscribeSwitch[] = "<UNSUBEMAIL>";
inline constexpr char kEmptyToForm[] = "\" \" <[EMAIL]>"; // a blank display name before the address

// How CTmsgMessage::Load shapes what it reads. Every reader of the system uses the default rules;
// switching them off gives the file as it was written, which a tool that converts message files needs.
struct MessageLoadRules
{
    bool trimLines = true;         // every line loses the white space at both its ends
    bool defaultToForm = true;     // an empty To form becomes kEmptyToForm
    bool strictUnsubscribe = true; // a sixth info line other than kUnsubscribeSwitch becomes empty
    bool trimBodyEnds = true;      // both bodies lose their trailing white space
    bool renameContentIds = true;  // images get fresh content ids, and the HTML follows them

    static MessageLoadRules AsWritten() { return {false, false, false, false, false}; }
};

class CTmsgMessage
{
public:
    using LoadRules = MessageLoadRules;

    // Which info lines ReadInfo takes: the editor's drafts list reads all six, the main program's
    // drafts tab reads five and needs nothing of the file after the fifth.
    enum class InfoLines
    {
        Six,
        Five,
    };

    // Replaces the file at the path with this message; a crash leaves the old file or the new one.
    // First removes every "\r" from both bodies and empties an HTML body whose <BODY> holds nothing
    // but empty paragraphs, line breaks, non-breaking spaces and white space (in the members). A line
    // break inside an info value or a record field is written as a space, since each is one line.
    // False when the file cannot be written.
    bool Save(const QString& path);

    // Reads the info lines only, from the head of the file. True when the file could be read, list id,
    // list name and To form are not empty and a line break follows the last info line read. The To
    // form is not defaulted; a switch other than kUnsubscribeSwitch reads as empty, and with
    // InfoLines::Five the switch is emptied.
    bool ReadInfo(const QString& path, InfoLines lines = InfoLines::Six);

    // Reads the whole file into the object. False only when the file cannot be read; the object is
    // then unchanged. A file with missing markers or incomplete records loads what it has. Incomplete
    // or partly empty records are dropped, and so is an image record not followed by a line break.
    bool Load(const QString& path, const LoadRules& rules = {});

    // Reads a message from text already decoded, as Load does once it has read the file; the file
    // name stays. For a caller that holds a message file in another encoding.
    void Parse(const QString& text, const LoadRules& rules = {});

    // Entries are added and removed in all arrays of their kind at once. An image's source is the
    // reference that the HTML had for it; a loaded image has its path there.
    void AddAttachment(const QString& path, const QString& name, const QString& size);
    void AddImage(const QString& path, const QString& contentId, const QString& type, const QString& size,
                  const QString& source = {});
    void RemoveAttachment(qsizetype index);
    void RemoveImage(qsizetype index);

    QString m_strFileName; // the file name without its folder; not stored in the file
    int m_nSourceMode = 0; // 1 when the HTML was last edited as source text
    QString m_strListId;   // info line 1, or kDefaultListId
    QString m_strSubject;  // info line 2
    QString m_strListName; // info line 3, or kDefaultListId
    QString m_strDescription;
    QString m_strToForm;      // "\"name\" <[EMAIL]>" or "<[EMAIL]>"; [EMAIL] stands for the address
    QString m_strUnsubscribe; // kUnsubscribeSwitch when the mail carries a List-Unsubscribe header
    QString m_strHtml;
    QString m_strText;
    // Attachments, one entry of each array per file.
    QStringList m_arrFilePath;
    QStringList m_arrFileName;
    QStringList m_arrFileSize; // bytes, decimal
    // Embedded images, one entry of each array per image.
    QStringList m_arrCidPath;
    QStringList m_arrCidId; // without "cid:"
    QStringList m_arrCidType;
    QStringList m_arrCidSize;   // bytes, decimal
    QStringList m_arrCidSource; // the reference as the HTML had it when embedded; not stored
};

// The stamp of fresh content ids: the local time as yyyyMMddHHmmss, from the replaceable clock.
QString ContentIdStamp();

// A content id made of the stamp, a point and the counter with at least three digits: "<stamp>.001".
QString MakeContentId(const QString& stamp, int counter);

} // namespace calvetta::storage
