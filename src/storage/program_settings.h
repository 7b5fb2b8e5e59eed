// The settings that the programs keep in local9.brenik (per machine) and config9.brenik (in the data
// folder, shared): the main program loads both at start-up and writes them back when it closes.
#pragma once

#include <array>

#include <QString>
#include <QStringList>

namespace calvetta::storage {

struct ColumnWidth
{
    const char* key;
    int fallback;
    int minimum; // a stored width below this reads as 100
};

// The 28 list-view column widths of section COLS, in their order.
const std::array<ColumnWidth, 28>& ColumnWidths();

inline constexpr char kLocalSettingsFile[] = "local9.brenik";
// The sender and the subject patterns of returned mail, each.
inline constexpr std::size_t kReturnedPatternCount = 20;
inline constexpr char kSharedSettingsFile[] = "config9.brenik";

// Creates the shared settings file at `path` with its mark and comment line, unless a file is there.
void CreateSharedSettingsFile(const QString& path);

struct ProgramSettings
{
    explicit ProgramSettings(QString localSettingsPath);

    QString localSettingsPath;
    QString sharedSettingsPath; // empty while DATADIR is empty: then there is no shared file

    // local9.brenik
    QString dataFolder; // DATADIR, with a trailing slash
    QString programFolder;
    QString databaseLink; // DBLINK
    bool clientMode = false;
    QString language = QStringLiteral("english.txt");
    // UPDATEHOST: the host (or host:port) that serves the update information and takes the install
    // notice. Empty, as installed: no request of either kind leaves the machine.
    QString updateHost;
    std::array<int, 28> columnWidths{};

    // config9.brenik
    bool autoUpdate = true;
    QString heloHostName = QStringLiteral("auto");
    QString messageId = QStringLiteral("auto");
    QString mailer = QStringLiteral("listname");
    std::array<QString, kReturnedPatternCount> returnedFrom;
    std::array<QString, kReturnedPatternCount> returnedSubject;
    QString removeReturned = QStringLiteral("0");
    QString detectReturned = QStringLiteral("1");
    QString filterReturned;
    QString hardBounce = QStringLiteral("1"), softBounce = QStringLiteral("1"),
            generalBounce = QStringLiteral("1"), mailBlock = QStringLiteral("1");
    QString autoReply, transient, challenge;
    int interval = 60;
    int retry = 3;
    int messagesPerConnection = 20; // EXTMAXCON
    int maxPop = 1000;
    int archive = 0;

    // Reads both files; missing files or keys give the defaults.
    bool LoadConfig();
    // Writes AUTOUPDATE alone ("1" or "0"), creating config9.brenik (never replacing it); the switch is
    // kept the moment it is changed. False without a shared file or when it could not be written.
    bool SaveAutoUpdate() const;
    // Writes both files back, creating config9.brenik (never replacing it) when DATADIR is set. False
    // when a setting could not be written; `failedFiles` then names the file or files that lost one.
    bool SaveConfig(QStringList* failedFiles = nullptr);
};

} // namespace calvetta::storage
