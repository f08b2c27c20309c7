#pragma once
// The engine's clocks, read by game code through static calls (main thread).
//
//   time(), deltaTime()          scaled game time; deltaTime is the frame's real time clamped to
//                                maximumDeltaTime (1/3 s) and then multiplied by timeScale
//   unscaledTime(), unscaledDeltaTime()   the same without time scale (still clamped)
//   realtimeSinceStartup()       real seconds passed to the frame loop, unclamped (deterministic
//                                under the headless runner)
//   fixedTime(), fixedDeltaTime()   the fixed-step clock (0.02 s steps unless a scene or code sets it)
//   inFixedStep()                true while the fixed steps of a frame run; deltaTime() and time()
//                                then read the fixed step's values
//   timeScale()                  0 stops the scaled clock and the fixed steps; update still runs
//   frameCount()                 frames started since the last reset (1 in the first frame)
//   targetFrameRate()            -1 (as fast as the display allows) unless set; the app's loop sleeps
#include <cstdint>

namespace eng {

class Time {
public:
    static float time();
    static double timeAsDouble();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float realtimeSinceStartup();
    static float fixedTime();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);  // values <= 0 are refused (logged)
    static float maximumDeltaTime();
    static void setMaximumDeltaTime(float seconds);
    static float timeScale();
    static void setTimeScale(float scale);  // negative values are clamped to 0
    static int frameCount();
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    static bool inFixedStep();
};

}  // namespace eng
