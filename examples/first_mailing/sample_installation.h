// The sample installation: all that the service needs to send one mailing, made in one folder with the
// system's own storage code, as the first-run setup, the new-list wizard and the editor would leave it.
//
//   documents/Brenik Calvetta/local9.brenik   per-machine settings: where the data folder and the database
//   are data/config9.brenik                       shared settings data/tavo.accdb the embedded database: the
//   system's tables, one list's members data/logs/                                the service log
//   data/send/<TASKID>.eml                    the scheduled mailing's message
//   pickup/                                   the list's pickup folder, where each member's message lands
#pragma once

#include <QString>

namespace calvetta::example {

// The folder that the installation is made in, claimed for as long as the example needs it: a folder that
// holds anything already is refused, so that nothing of someone else's is ever touched. Unless kept, it
// is emptied again when the claim ends, and removed when the claim made it.
class SampleFolder
{
public:
    // A given folder, made when missing; an empty path makes a fresh temporary one. Throws Failure.
    explicit SampleFolder(const QString& path);
    ~SampleFolder();
    SampleFolder(const SampleFolder&) = delete;
    SampleFolder& operator=(const SampleFolder&) = delete;

    // With a trailing slash.
    const QString& path() const { return m_path; }
    // The installation is complete: it stays.
    void Keep() { m_keep = true; }

private:
    QString m_path;
    bool m_made = false;
    bool m_keep = false;
};

struct SampleInstallation
{
    QString documentsFolder; // for $CALVETTA_DOCUMENTS
    QString localSettings;
    QString dataFolder;
    QString databaseLink;
    QString pickupFolder;
    QString listName;
    QString taskId;
    QString subject;
    int members = 0;
};

// Makes the installation in the claimed folder, with a mailing that is due at once. Every program finds
// the per-machine settings through $CALVETTA_DOCUMENTS: it is pointed at the installation's documents
// folder, for this process and for the service that it starts. Throws Failure; what was made is removed
// with the claim.
SampleInstallation MakeSampleInstallation(const SampleFolder& folder);

} // namespace calvetta::example
