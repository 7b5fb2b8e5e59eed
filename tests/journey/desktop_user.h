// A new user at the private display: an account of its own with an empty home, the real programs started
// as that account, and its hands on the keyboard and mouse through xdotool. When the tests run as root,
// the account is "nobody" and the home is handed to it; otherwise it is the tests' own account.
#pragma once

#include "support/temp_folder.h"

#include <functional>
#include <memory>
#include <sys/types.h>
#include <vector>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace calvetta::testing {

class DesktopUser
{
public:
    // `language` is the language file that the programs start in ("english.txt", "deutsch.txt").
    explicit DesktopUser(const QString& language);
    // Ends every program that was started as the user, the detached ones (service, wizard, editor,
    // member tools) included: they are known by the home in their environment.
    ~DesktopUser();

    QString Home(const QString& name = {}) const; // ends with "/" for an empty name
    QString Documents() const { return Home(QStringLiteral(".local/share/Brenik Calvetta/")); }
    // Writes a file into the home, owned by the user.
    void Give(const QString& name, const QByteArray& bytes) const;

    // Starts a program of the program folder as the user, in the home.
    void Start(const QString& program, const QStringList& arguments = {});
    // The processes that run with the user's home, by pid.
    std::vector<pid_t> Running() const;

    // The id of the one visible window whose title matches `title` (a regular expression) within
    // `limitMs`, or empty. Several such windows count as none: the step would not know which to use.
    QString WaitForWindow(const QString& title, int limitMs = 60'000) const;
    bool WaitUntilGone(const QString& title, int limitMs = 60'000) const;
    // Raises the window and presses the keys (xdotool names: "alt+n", "Tab", "Return").
    void Keys(const QString& window, const QStringList& keys) const;
    void Type(const QString& window, const QString& text) const;
    // The height of the window on the screen, 0 when it is gone.
    int HeightOf(const QString& window) const;
    // A click at a place of the window, in its own coordinates.
    void Click(const QString& window, int x, int y) const;
    // Saves the whole screen as <CALVETTA_SHOTS>/<name>.png when that variable names a folder.
    void Shoot(const QString& name) const;

private:
    QString m_language;
    TempFolder m_folder;
    std::vector<std::unique_ptr<QProcess>> m_started;
};

// Waits up to `limitMs` for the condition, checking every 100 ms.
bool WaitUntil(const std::function<bool()>& condition, int limitMs = 60'000);

} // namespace calvetta::testing
