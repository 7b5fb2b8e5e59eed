#include "wizard/pages/wizard_world.h"

#include "platform/database/connect_string.h"
#include "storage/command_file.h"
#include "storage/program_settings.h"
#include "storage/recordsets.h"
#include "widgets/icon_theme.h"
#include "widgets/language_start.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QWizardPage>

namespace calvetta::testing {

WizardWorld::WizardWorld(Language language)
    : language(language), run{QStringLiteral(CALVETTA_PROGRAM_FOLDER "/"), {}, m_texts, dialogs},
      m_savedDocuments(qEnvironmentVariable("CALVETTA_DOCUMENTS"))
{
    qputenv("CALVETTA_DOCUMENTS", m_folder.Path(QStringLiteral("documents")).toLocal8Bit());
    QDir().mkpath(m_folder.Path(QStringLiteral("documents/Brenik Calvetta")));
    const QString data = m_folder.Path(QStringLiteral("data/"));
    for (const char* sub : {"", "response", "logs", "spool", "send", "misc", "temp", "msg", "default"})
        QDir().mkpath(data + QLatin1String(sub));
    const QString databaseFile = data + QStringLiteral("tavo.accdb");
    storage::CreateSystemDatabase(databaseFile);

    run.localSettingsPath = LocalSettings();
    storage::ProgramSettings settings(run.localSettingsPath);
    settings.dataFolder = data;
    settings.sharedSettingsPath = data + QLatin1String(storage::kSharedSettingsFile);
    settings.programFolder = run.programFolder;
    settings.databaseLink = db::EmbeddedConnectString(databaseFile);
    settings.language = LanguageFile(language);
    settings.SaveConfig();
    m_texts.Load(run.programFolder + settings.language);
    widgets::UseToolkitLanguage(settings.language);
    widgets::UseIconTheme();
}

WizardWorld::~WizardWorld()
{
    qputenv("CALVETTA_DOCUMENTS", m_savedDocuments.toLocal8Bit());
}

QString WizardWorld::LocalSettings() const
{
    return m_folder.Path(QStringLiteral("documents/Brenik Calvetta/local9.brenik"));
}

QString WizardWorld::DataFolder(const QString& name) const
{
    return m_folder.Path(QStringLiteral("data/")) + name;
}

std::unique_ptr<db::Connection> WizardWorld::OpenDatabase() const
{
    storage::ProgramSettings settings(run.localSettingsPath);
    settings.LoadConfig();
    return db::Connection::Open(settings.databaseLink);
}

void WizardWorld::SetDatabaseLink(const QString& link) const
{
    storage::ProgramSettings settings(run.localSettingsPath);
    settings.LoadConfig();
    settings.databaseLink = link;
    settings.SaveConfig();
}

QString WizardWorld::CommandFileRequest() const
{
    return storage::CommandFile(DataFolder()).TakeGuiCommand();
}

void WizardWorld::Shoot(QWizard& sheet, const QString& name) const
{
    QWizardPage& page = *sheet.currentPage();
    EXPECT_FALSE(page.title().isEmpty()) << page.objectName().toStdString();
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&page) && label->pixmap().isNull()) {
            EXPECT_FALSE(label->text().isEmpty())
                << page.objectName().toStdString() << " " << label->objectName().toStdString();
        }
    }
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&page)) {
            EXPECT_FALSE(button->text().isEmpty()) << button->objectName().toStdString();
        }
    }
    const QString shots = qEnvironmentVariable("CALVETTA_SHOTS");
    if (!shots.isEmpty())
        sheet.grab().save(QStringLiteral("%1/wizard-%2-%3.png").arg(shots, LanguageCode(language), name));
}

} // namespace calvetta::testing
