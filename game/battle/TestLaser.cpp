/*
 * Shows a beam by a coroutine that sets both line ends once, enables the line, waits and disables
 * it, so later movement of either end is not followed.
 */
#include "game/battle/TestLaser.h"

#include "engine/base/Log.h"

void TestLaser::test() { startRoutine(BanLaser(), "BanLaser"); }

eng::Routine TestLaser::BanLaser() {
    if (!line || !target) {
        eng::Log::warning("TestLaser: line or target not set");
        co_return;
    }
    if (line->positionCount() < 2) line->setPositionCount(2);
    line->setPosition(0, transform().position());
    line->setPosition(1, target->position());
    line->setEnabled(true);
    co_await eng::waitSeconds(1);
    // Tested again because the line may have gone during the wait.
    if (line) line->setEnabled(false);
}
