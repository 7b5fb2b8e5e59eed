// What the tab tests share: an installation with every command's action made as the main window makes
// them, rows written as the wizard, the editor and the service write them, a program folder whose
// programs record their arguments, and the answering of a modal window from inside its loop.
#pragma once

#include "gui/gui_world.h"
#include "gui/shell/commands.h"
#include "storage/member_table.h"
#include "storage/message_file.h"
#include "storage/recordsets.h"
#include "support/temp_folder.h"

#include <functional>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QIcon>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace calvetta::testing {

struct ListSpec
{
    QString id, name;
    bool active = true;
    int kind = 0; // 1 linked
    int fieldCount = 0;
    int popAuth = 0; // 2 IMAP
    int members = 0;
};

struct StatSpec
{
    QString listId;
    QDateTime day;
    int total = 0;
};

class TabWorld : public GuiWorld
{
public:
    explicit TabWorld(Language language = Language::English) : GuiWorld(language)
    {
        QIcon::setThemeName(QStringLiteral("breeze"));
        for (int command = 0; command <= static_cast<int>(gui::Command::CoreSetup); ++command)
            commands->Define(static_cast<gui::Command>(command), QStringLiteral("command %1").arg(command));
    }

    void AddList(const ListSpec& spec)
    {
        storage::ALISTDB row(database());
        row.OpenTable();
        row.AddNew();
        row.LISTID = spec.id;
        row.LISTNAME = spec.name;
        row.LISTDESC = spec.name + QStringLiteral(" news");
        row.LISTEMAIL = spec.id.toLower() + QStringLiteral("@example.org");
        row.LISTADMINEMAIL = QStringLiteral("admin@example.org");
        row.LISTFNAME = spec.name;
        row.LISTACTIVE = spec.active ? 1 : 0;
        row.DBTABLE = QStringLiteral("TAVO_") + spec.id;
        row.DBRECIPIS = spec.members;
        row.EXTTYPE = spec.kind;
        row.EXTNUMOFIELDS = spec.fieldCount;
        row.EXTDBSTR =
            spec.kind == 1 ? QStringLiteral("DRIVER={SQLite3};DBQ=/srv/members.db;PWD=hush") : QString();
        row.POPSERVER = QStringLiteral("mail.example.org");
        row.POPUSER = spec.id.toLower();
        row.POPAUTH = spec.popAuth;
        row.SMTPSERVER = QStringLiteral("smtp.example.org");
        row.SUBJECTADD = QStringLiteral("subscribe");
        row.LISTDATE = QDateTime(QDate(2024, 3, 5), QTime(9, 7)).toSecsSinceEpoch();
        row.Update();
        if (spec.kind == 0)
            storage::Database::CreateTable(database(), row.DBTABLE);
    }

    void AddClient(const QString& userId, const QString& listId, const QString& name, int status = 1)
    {
        storage::AUSERDB row(database());
        row.OpenTable();
        row.AddNew();
        row.USERID = userId;
        row.LISTID = listId;
        row.USERNAME = name;
        row.EMAIL = storage::AUSERDB::Scramble(name.toLower() + QStringLiteral("@client.example"),
                                               storage::ScrambleDirection::Encode, listId);
        row.USTATUS = status;
        row.Update();
    }

    void AddStat(const StatSpec& spec)
    {
        storage::ASTATDB row(database());
        row.OpenTable();
        row.AddNew();
        row.STATID = spec.day.toString(QStringLiteral("yyyyMMdd")) + spec.listId;
        row.LISTID = spec.listId;
        row.STATDATE = spec.day.toSecsSinceEpoch();
        row.STAT_TOTALALL = spec.total;
        row.Update();
    }

    QString AddDraft(const QString& fileName, const QString& listId, const QString& subject)
    {
        storage::CTmsgMessage draft;
        draft.m_strListId = listId;
        draft.m_strSubject = subject;
        draft.m_strListName = listId + QStringLiteral(" list");
        draft.m_strDescription = subject + QStringLiteral(" text");
        draft.m_strToForm = QStringLiteral("<[EMAIL]>");
        draft.m_strText = QStringLiteral("Hello");
        const QString path = Data(QStringLiteral("msg/") + fileName);
        draft.Save(path);
        return path;
    }

    qint64 Count(const QString& sql) { return database().QueryValue(sql).toLongLong(); }

    // Makes the database refuse every deletion from the table, as one that the user may not change.
    void RefuseDeletions(const QString& table)
    {
        database().Execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE DELETE ON %1 BEGIN "
                                          "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END")
                               .arg(table));
    }

    // A program folder whose programs write their arguments, one a line, to "<name>.args".
    void RecordPrograms(const QStringList& names)
    {
        for (const QString& name : names) {
            const QString path = m_programs.Path(name);
            WriteBytes(path, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                                            "'%1.args'\n")
                                 .arg(path)
                                 .toUtf8());
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        state->settings.programFolder = m_programs.Path();
    }

    // The arguments that the program got, once it has written them.
    QStringList ArgumentsOf(const QString& name)
    {
        const QString path = m_programs.Path(name + QStringLiteral(".args"));
        for (int tries = 0; tries < 500 && ReadBytes(path).isEmpty(); ++tries)
            QThread::msleep(10);
        QStringList lines = QString::fromUtf8(ReadBytes(path)).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines;
    }

    QString LastLog() const { return state->logLines().isEmpty() ? QString() : state->logLines().back(); }

private:
    TempFolder m_programs;
};

// Runs `answer` on the modal window of type `Window` as soon as it is up.
template <class Window> void WhenShown(std::function<void(Window&)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(*window);
        }
    });
    timer->start();
}

} // namespace calvetta::testing
