// Whether an account may use a file, judged as the kernel judges it by the modes: the owner's bits, the
// group's for a member of the file's group, else the rest; and every folder on the way must let it pass.
// Used to refuse installing the service for an account that could not work on the data folder, and a
// program for root to run that another account could change.
#pragma once

#include <optional>
#include <sys/types.h>
#include <vector>

#include <QString>

namespace calvetta::service {

// What keeps an account from running the service, with the path concerned. The setup words it in the
// user's language; DescribeAccess words it for the switches.
enum class AccessRefusal
{
    None,
    NoSuchAccount,
    NoDataFolder,
    CannotEnter, // a folder on the way, or the folder itself, cannot be entered
    Missing,
    CannotRead,
    CannotWrite,
};

struct AccessProblem
{
    AccessRefusal refusal = AccessRefusal::None;
    QString path;

    explicit operator bool() const { return refusal != AccessRefusal::None; }
};

// The problem in English, empty for none.
QString DescribeAccess(const AccessProblem& problem, const QString& account);

class AccountAccess
{
public:
    // The account of that name; nullopt when there is none.
    static std::optional<AccountAccess> Find(const QString& name);

    // Why the account cannot use the path with the access named (R_OK, W_OK, X_OK); none when it can.
    AccessProblem Problem(const QString& path, int needed) const;

private:
    AccountAccess(QString name, uid_t user, std::vector<gid_t> groups);
    bool May(const QString& path, int access) const;

    QString m_name;
    uid_t m_user;
    std::vector<gid_t> m_groups;
};

// Why a program that root runs for others might be changed by another account: the first of the path and
// its folders, links resolved, that is not root's or that its group or the rest may write. Empty when only
// root may change it.
QString ChangeableByOthers(const QString& path);

} // namespace calvetta::service
