#include "tests/ui/mainwindow/window_fixture.h"

#include "ui/mainwindow/snap_cmd.h"

#include <QToolButton>
#include <QUndoStack>

namespace orvanta::testing {
namespace {

class EditLoop : public WindowTest {
protected:
    void SetUp() override
    {
        win->open_project(write_project("חנות", 2));
        ASSERT_TRUE(win->_in_designer());
        settle();
        renders = 0;
    }
    Template& current() { return *win->current_template(); }
};

TEST_F(EditLoop, CommitWithoutChangeRecordsNothing)
{
    win->commit(QStringLiteral("tpl:dpi"));
    EXPECT_EQ(win->undo->count(), 0);
    EXPECT_FALSE(win->dirty);
    EXPECT_FALSE(win->_refresh_timer->pending());
}

TEST_F(EditLoop, SameKeyMergesAndUndoGoesBackToTheFirstState)
{
    const nlohmann::ordered_json start = current().to_dict();
    for (int dpi : { 300, 600, 203 + 1 }) {
        current().dpi = dpi;
        win->commit(QStringLiteral("tpl:dpi"));
    }
    EXPECT_EQ(win->undo->count(), 1);
    EXPECT_TRUE(win->dirty);
    EXPECT_EQ(win->windowTitle(), QStringLiteral("חנות • — אורבנטה"));
    win->undo->undo();
    EXPECT_EQ(current().to_dict(), start);
    win->undo->redo();
    EXPECT_EQ(current().dpi, 204);
}

TEST_F(EditLoop, StepsMergeOnlyForTheSameKeyOnTheSameTemplate)
{
    struct Case {
        std::vector<std::pair<int, std::optional<QString>>> commits; // (template index, key)
        int steps;
    };
    const Case cases[] = {
        /* 0 */ { { { 0, "nudge" }, { 0, "nudge" }, { 0, "nudge" }, { 0, std::nullopt } }, 2 },
        /* 1 */ { { { 0, std::nullopt }, { 0, std::nullopt } }, 2 },
        /* 2 */ { { { 0, "prop:a:size" }, { 0, "prop:a:bold" } }, 2 },
        /* 3 same key on two templates */ { { { 0, "tpl:offset_x" }, { 1, "tpl:offset_x" } }, 2 },
        /* 4 an empty key never merges */ { { { 0, "" }, { 0, "" } }, 2 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        win->dirty = false;
        win->open_project(write_project(QStringLiteral("p%1").arg(i), 2));
        double offset = 0;
        for (const auto& [index, key] : cases[i].commits) {
            win->switch_template(win->project()->templates[size_t(index)]->id);
            current().offset_x = offset += 0.5;
            win->commit(key);
        }
        EXPECT_EQ(win->undo->count(), cases[i].steps) << i;
    }
}

TEST_F(EditLoop, NewCommitAfterUndoDropsRedo)
{
    current().dpi = 300;
    win->commit(QStringLiteral("tpl:dpi"));
    win->undo->undo();
    EXPECT_TRUE(win->undo->canRedo());
    // Right after the undo the baseline is the restored state: nothing to record.
    win->commit(QStringLiteral("tpl:dpi"));
    EXPECT_TRUE(win->undo->canRedo());
    current().dpi = 600;
    win->commit(QStringLiteral("tpl:dpi"));
    EXPECT_FALSE(win->undo->canRedo());
    EXPECT_EQ(win->undo->count(), 1);
    EXPECT_TRUE(win->b_undo->isEnabled());
    EXPECT_FALSE(win->b_redo->isEnabled());
}

TEST_F(EditLoop, BurstOfCommitsRendersOnce)
{
    for (int i = 0; i < 50; ++i) {
        current().offset_x = 0.1 * (i + 1);
        win->commit(std::nullopt);
    }
    EXPECT_EQ(win->undo->count(), 50);
    EXPECT_EQ(renders, 0);
    EXPECT_TRUE(win->_refresh_timer->pending());
    settle();
    EXPECT_EQ(renders, 1);
    EXPECT_FALSE(win->_refresh_timer->pending());
}

TEST_F(EditLoop, UndoOfAnotherTemplatesStepSwitchesToIt)
{
    const TemplatePtr first = win->project()->templates[0];
    const TemplatePtr second = win->project()->templates[1];
    first->width = 70.0;
    win->commit(std::nullopt);
    win->switch_template(second->id);
    ASSERT_EQ(win->current_template(), second);
    win->undo->undo();
    EXPECT_EQ(win->current_template(), first);
    EXPECT_DOUBLE_EQ(first->width, 50.0);
}

TEST_F(EditLoop, UndoOfADeletedTemplatesStepDoesNothing)
{
    const TemplatePtr first = win->project()->templates[0];
    first->width = 70.0;
    win->commit(std::nullopt);
    win->switch_template(win->project()->templates[1]->id);
    std::erase(win->project()->templates, first);
    win->dirty = false;
    win->undo->undo();
    EXPECT_FALSE(win->dirty);
    EXPECT_EQ(win->undo->index(), 0);
}

TEST_F(EditLoop, RenameStartsANewRunOfSteps)
{
    const QString tid = current().id;
    current().offset_x = 1.0;
    win->commit(QStringLiteral("tpl:offset_x"));
    win->rename_template(tid, QStringLiteral("שם חדש"));
    current().offset_x = 2.0;
    win->commit(QStringLiteral("tpl:offset_x"));
    // Two steps: undoing the second keeps the new name.
    ASSERT_EQ(win->undo->count(), 2);
    win->undo->undo();
    EXPECT_EQ(current().name, "שם חדש");
    EXPECT_DOUBLE_EQ(current().offset_x, 1.0);
}

TEST_F(EditLoop, CommitWithoutABaselineMakesNoEmptyStep)
{
    win->_snaps.clear();
    current().dpi = 300;
    win->commit(std::nullopt);
    EXPECT_EQ(win->undo->count(), 0);
    EXPECT_TRUE(win->dirty);
    EXPECT_EQ(win->_snaps.at(current().id), current().to_dict());
}

TEST_F(EditLoop, UndoneStepMarksDirtyAgainAfterASave)
{
    current().dpi = 300;
    win->commit(std::nullopt);
    ASSERT_TRUE(win->save());
    EXPECT_FALSE(win->dirty);
    win->undo->undo();
    EXPECT_TRUE(win->dirty);
    EXPECT_TRUE(win->_refresh_timer->pending());
}

TEST_F(EditLoop, SetTemplateAttrRecordsOnlyChanges)
{
    win->set_template_attr("offset_x", 0.0);
    EXPECT_EQ(win->undo->count(), 0);
    win->set_template_attr("offset_x", 1.0);
    win->set_template_attr("offset_x", 2.0);
    EXPECT_EQ(win->undo->count(), 1);
    win->set_template_attr("offset_y", 1.0);
    EXPECT_EQ(win->undo->count(), 2);
}

TEST_F(EditLoop, SwitchToTheCurrentTemplateDoesNothing)
{
    win->switch_template(current().id);
    EXPECT_FALSE(win->_refresh_timer->pending());
    win->switch_template("nothere");
    EXPECT_FALSE(win->_refresh_timer->pending());
}

TEST_F(EditLoop, RefreshOnTheWelcomePageDoesNothing)
{
    current().dpi = 300;
    win->commit(std::nullopt);
    ASSERT_TRUE(win->save());
    win->show_welcome();
    settle();
    EXPECT_EQ(renders, 0);
}

} // namespace
} // namespace orvanta::testing
