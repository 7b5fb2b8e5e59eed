#include "gui/shell/commands.h"

#include <stdexcept>

#include <QAction>
#include <QIcon>

namespace calvetta::gui {

Commands::Commands(QObject* parent) : QObject(parent)
{}

QAction* Commands::Define(Command command, const QString& text, const QString& iconName)
{
    auto& action = m_actions[command];
    if (!action) {
        action = new QAction(this);
        connect(action, &QAction::triggered, this, [this, command] { Run(command); });
    }
    action->setText(text);
    if (!iconName.isEmpty())
        action->setIcon(QIcon::fromTheme(iconName));
    action->setEnabled(Handled(command));
    return action;
}

QAction* Commands::Action(Command command) const
{
    const auto found = m_actions.find(command);
    if (found == m_actions.end())
        throw std::logic_error("command without an action");
    return found->second;
}

void Commands::Handle(Command command, std::function<void()> handler)
{
    m_handlers[command] = std::move(handler);
    if (const auto found = m_actions.find(command); found != m_actions.end())
        found->second->setEnabled(true);
}

bool Commands::Handled(Command command) const
{
    const auto found = m_handlers.find(command);
    return found != m_handlers.end() && found->second;
}

void Commands::Run(Command command)
{
    const auto found = m_handlers.find(command);
    if (found == m_handlers.end() || !found->second)
        return;
    if (const auto action = m_actions.find(command);
        action != m_actions.end() && !action->second->isEnabled())
        return;
    // A copy: the handler may replace itself.
    const auto handler = found->second;
    handler();
}

} // namespace calvetta::gui
