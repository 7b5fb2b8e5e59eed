// One command of the window at a time. Leaving the design or source page and saving wait for the web
// engine in a nested event loop while the window stays live, so a second tab click, menu command or
// close would otherwise run inside the first. Whatever the user starts while the latch is held is
// ignored; what a running command starts itself runs under its hold.
#pragma once

namespace calvetta::editor {

class CommandLatch
{
public:
    // Holds the latch for its lifetime when it was free; `held()` says whether it was.
    class Hold
    {
    public:
        explicit Hold(CommandLatch& latch) : m_latch(latch), m_held(!latch.m_busy) { latch.m_busy = true; }
        ~Hold()
        {
            if (m_held)
                m_latch.m_busy = false;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        bool held() const { return m_held; }

    private:
        CommandLatch& m_latch;
        bool m_held;
    };

    bool busy() const { return m_busy; }

private:
    bool m_busy = false;
};

} // namespace calvetta::editor
