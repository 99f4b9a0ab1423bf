/*
 * Drives the main window through edit, commit, undo and redo on real project files. The tests
 * change the live template's fields directly, then call commit() with a merge key or nullopt;
 * commit() weighs the new state against the template's baseline in `_snaps` and decides whether a
 * step is due. The checks then read the undo stack, the dirty flag and the refresh timer.
 * Rendering is deferred, so `renders` counts only once settle() has let the timer run.
 */
#include "tests/ui/mainwindow/window_fixture.h"

#include "ui/mainwindow/snap_cmd.h"

#include <QToolButton>
#include <QUndoStack>

namespace orvanta::testing {
namespace {

// Every test starts in the designer with a two-template project. settle() has to come before the
// counter is zeroed, or a render owed to opening the project would be counted as the test's own.
class EditLoop : public WindowTest {
protected:
    void SetUp() override
    {
        win->open_project(write_project("חנות", 2));
        ASSERT_TRUE(win->_in_designer());
        settle();
        renders = 0;
    }
    // Looks the template up on each call, since undo and switch_template() can change which one is
    // current. It needs an open project, because the pointer is null without one.
    Template& current() { return *win->current_template(); }
};

TEST_F(EditLoop, CommitWithoutChangeRecordsNothing)
{
    // The key alone makes no step: the state still equals the baseline, so there is nothing to
    // record.
    win->commit(QStringLiteral("tpl:dpi"));
    EXPECT_EQ(win->undo->count(), 0);
    EXPECT_FALSE(win->dirty);
    EXPECT_FALSE(win->_refresh_timer->pending());
}

TEST_F(EditLoop, SameKeyMergesAndUndoGoesBackToTheFirstState)
{
    const nlohmann::ordered_json start = current().to_dict();
    // Three different values under one key. The last, 204, differs from 300 and 600, so the redo
    // check below can tell that the merged step ends with the last commit and not the first.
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
    // Case 0 shows the counting: the three "nudge" commits fold into one step and the commit
    // without a key adds another, which makes 2.
    const Case cases[] = {
        /* 0 */ { { { 0, "nudge" }, { 0, "nudge" }, { 0, "nudge" }, { 0, std::nullopt } }, 2 },
        /* 1 */ { { { 0, std::nullopt }, { 0, std::nullopt } }, 2 },
        /* 2 */ { { { 0, "prop:a:size" }, { 0, "prop:a:bold" } }, 2 },
        /* 3 same key on two templates */ { { { 0, "tpl:offset_x" }, { 1, "tpl:offset_x" } }, 2 },
        /* 4 an empty key never merges */ { { { 0, "" }, { 0, "" } }, 2 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        win->dirty = false;
        // The counts below are absolute, so this relies on opening a project emptying the undo
        // stack; otherwise case 1 would see 4 steps, not 2.
        win->open_project(write_project(QStringLiteral("p%1").arg(i), 2));
        double offset = 0;
        for (const auto& [index, key] : cases[i].commits) {
            win->switch_template(win->project()->templates[size_t(index)]->id);
            // The offset grows over the whole case (0.5, 1.0, 1.5), so each commit has a real
            // change. A repeated value would record nothing and look like a merge.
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
    // A real change this time. The stack stands at index 0, so pushing the new step discards the
    // undone one and the count stays 1.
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
        // Starts at 0.1 and not 0, because 0 is the offset the template already has and the first
        // commit would then record nothing.
        current().offset_x = 0.1 * (i + 1);
        win->commit(std::nullopt);
    }
    EXPECT_EQ(win->undo->count(), 50);
    // No event loop turn has run since the first commit, so 50 commits have merely left one
    // refresh pending.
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
    // Leaves the second template showing, so undo has to find its target from the step and not
    // from what is on screen.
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
    // Takes the template out of the list directly. The local `first` keeps the object alive, but
    // the step can no longer find it in the project.
    std::erase(win->project()->templates, first);
    win->dirty = false;
    win->undo->undo();
    EXPECT_FALSE(win->dirty);
    // The stack still moves back past the step, even though the step changed nothing.
    EXPECT_EQ(win->undo->index(), 0);
}

TEST_F(EditLoop, RenameStartsANewRunOfSteps)
{
    const QString tid = current().id;
    current().offset_x = 1.0;
    win->commit(QStringLiteral("tpl:offset_x"));
    // The commits on both sides share a key and would merge if the rename did not come between
    // them. The rename adds no step itself, hence the count of 2.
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
    // The commit still stores a baseline, so the next change has something to be compared with.
    EXPECT_EQ(*win->_snaps.at(current().id), current().to_dict());
}

// A template's consecutive steps and its baseline hold one form, not equal copies: on a large
// template every copy is hundreds of kilobytes. The shared forms must still undo and redo exactly,
// across merged runs and steps of two templates interleaved.
TEST_F(EditLoop, ConsecutiveStepsShareOneFormAndStillRestoreExactly)
{
    // The cast is unchecked and holds as long as everything on the stack is a SnapCmd, as it is
    // when commits alone fill it.
    const auto step = [this](int i) { return static_cast<const SnapCmd*>(win->undo->command(i)); };
    const TemplatePtr a = win->project()->templates[0];
    const TemplatePtr b = win->project()->templates[1];
    // (template, key) per commit; the two keyed runs merge into one step each.
    const std::vector<std::pair<TemplatePtr, std::optional<QString>>> commits = {
        { a, std::nullopt }, { a, "tpl:offset_x" }, { a, "tpl:offset_x" }, { a, "tpl:offset_x" }, { b, std::nullopt },
        { a, std::nullopt }, { b, "tpl:offset_x" }, { b, "tpl:offset_x" }, { a, "nudge" }, { a, std::nullopt },
    };
    const Snapshot first_a = win->_snaps.at(a->id);
    const Snapshot first_b = win->_snaps.at(b->id);
    // The whole project's forms after each step, and the step's template.
    std::vector<std::pair<nlohmann::ordered_json, nlohmann::ordered_json>> states { { a->to_dict(), b->to_dict() } };
    std::vector<TemplatePtr> owners;
    double offset = 0;
    for (const auto& [t, key] : commits) {
        win->switch_template(t->id);
        t->offset_x = offset += 0.5;
        t->elements.push_back(std::make_shared<Element>(Element { .type = "rect", .x = offset }));
        const int steps = win->undo->count();
        win->commit(key);
        // The offset differs each time, so an unchanged count can only mean a merge. The last
        // recorded state is then replaced, which keeps states[i] as the project before step i and
        // states[i + 1] as the project after it.
        if (win->undo->count() == steps) {
            states.back() = { a->to_dict(), b->to_dict() };
        } else {
            states.push_back({ a->to_dict(), b->to_dict() });
            owners.push_back(t);
        }
    }
    // Ten commits: the run of three on `a` and the run of two on `b` become one step each, so 10 -
    // 2 - 1 = 7.
    ASSERT_EQ(win->undo->count(), 7);

    // Each step starts from the very form its template's previous step ended with, and the
    // baseline is the last step's form.
    std::map<TemplatePtr, Snapshot> last { { a, first_a }, { b, first_b } };
    for (int i = 0; i < win->undo->count(); ++i) {
        EXPECT_EQ(step(i)->tid, owners[size_t(i)]->id) << i;
        // Compares addresses, not contents: an equal copy would fail here.
        EXPECT_EQ(step(i)->before.get(), last[owners[size_t(i)]].get()) << i;
        last[owners[size_t(i)]] = step(i)->after;
    }
    EXPECT_EQ(win->_snaps.at(a->id).get(), last[a].get());
    EXPECT_EQ(win->_snaps.at(b->id).get(), last[b].get());

    // All the way down and up again: every level is exactly the recorded project, and the
    // baseline is the restored step's own form.
    for (int i = win->undo->count() - 1; i >= 0; --i) {
        win->undo->undo();
        EXPECT_EQ(a->to_dict(), states[size_t(i)].first) << i;
        EXPECT_EQ(b->to_dict(), states[size_t(i)].second) << i;
        EXPECT_EQ(win->_snaps.at(step(i)->tid).get(), step(i)->before.get()) << i;
    }
    EXPECT_EQ(win->_snaps.at(a->id).get(), first_a.get());
    for (int i = 0; i < win->undo->count(); ++i) {
        win->undo->redo();
        EXPECT_EQ(a->to_dict(), states[size_t(i) + 1].first) << i;
        EXPECT_EQ(b->to_dict(), states[size_t(i) + 1].second) << i;
        EXPECT_EQ(win->_snaps.at(step(i)->tid).get(), step(i)->after.get()) << i;
    }

    // A new edit after an undo starts from the form that undo put back.
    win->undo->undo();
    // After an undo, index() names the step just undone. Its form is fetched before the commit
    // below, which drops that step from the stack.
    const Snapshot restored = step(win->undo->index())->before;
    win->current_template()->dpi = 600;
    win->commit(std::nullopt);
    EXPECT_EQ(step(win->undo->index() - 1)->before.get(), restored.get());
    EXPECT_EQ(*restored, states[states.size() - 2].first);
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
    // An unknown id is ignored in the same way.
    win->switch_template("nothere");
    EXPECT_FALSE(win->_refresh_timer->pending());
}

TEST_F(EditLoop, RefreshOnTheWelcomePageDoesNothing)
{
    current().dpi = 300;
    // Leaves a refresh pending, which then comes due on the welcome page, where there is no
    // current template to draw.
    win->commit(std::nullopt);
    ASSERT_TRUE(win->save());
    win->show_welcome();
    settle();
    EXPECT_EQ(renders, 0);
}

} // namespace
} // namespace orvanta::testing
