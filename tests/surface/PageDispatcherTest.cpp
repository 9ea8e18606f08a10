// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "surface/PageDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Each page logs its enter, exit and destruction into one shared list, so the order of calls
// across pages can be compared as strings.
struct RecordingPage : public RemotePage
{
    RecordingPage (int pageNumber, std::vector<std::string>& eventLog) : page (pageNumber), log (eventLog) {}
    ~RecordingPage() override { log.push_back ("destroy " + std::to_string (page)); }
    void enter() override { log.push_back ("enter " + std::to_string (page)); }
    void exit() override { log.push_back ("exit " + std::to_string (page)); }

    int page;
    std::vector<std::string>& log;
};

// The dispatcher lives in the inner block, so it and its pages are destroyed before the log is
// returned, and the destroy entries are included.
std::vector<std::string> run (int pageAtStart, std::initializer_list<int> pagesBuilt, std::initializer_list<int> changes)
{
    std::vector<std::string> log;
    auto root = ModelDefaults::createRoot();
    root.setProperty (ModelIds::menuFromRemote, pageAtStart, nullptr);
    {
        PageDispatcher dispatcher (root);
        for (int p : pagesBuilt)
            dispatcher.setPage (static_cast<Page> (p), std::make_unique<RecordingPage> (p, log));
        dispatcher.start();
        for (int p : changes)
            root.setProperty (ModelIds::menuFromRemote, p, nullptr);
    }
    return log;
}
} // namespace

// On a change, every built page other than the new one exits, even if it was not shown, and then
// the new page enters. Pages are destroyed in reverse order of setPage.
TEST (PageDispatcher, EveryOtherPageLeavesBeforeTheShownPageEntersAndPagesGoLastFirst)
{
    using Log = std::vector<std::string>;
    EXPECT_EQ (run (0, { 0, 1, 3 }, { 3 }),
               (Log { "enter 0", "exit 0", "exit 1", "enter 3", "destroy 3", "destroy 1", "destroy 0" }));
    // Only the keyboard page enters at the start, and only when it is shown.
    EXPECT_EQ (run (3, { 0, 3 }, {}), (Log { "destroy 3", "destroy 0" }));
    // An empty slot shows nothing; the others still leave.
    EXPECT_EQ (run (0, { 0, 3 }, { 2, 0 }), (Log { "enter 0", "exit 0", "exit 3", "exit 3", "enter 0", "destroy 3", "destroy 0" }));
}
