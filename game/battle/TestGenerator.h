#pragma once
// The level driver on "GameMain" of the battle scene: sizes the camera by the screen's aspect,
// starts the level music and the one-second economy (the population cap grows by 5 every 20 s up
// to the level's ceiling, +2 coins every 5 s), hires heroes (`createHero`) and ends the level on
// "gameWin" or "gameFailed" (result screen, crystals and progress stored, an interstitial asked
// for). A level ends once: a won level cannot be lost, a lost one cannot be won or lost again.
//
// Heroes are copies of active scene templates found by name ("blademan" …), named "new_<template>"
// and tagged "Player"; a missing template is logged and hires nothing.
#include <cstdint>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/InterstitialAdController.h"

class TestGenerator : public eng::Component {
public:
    eng::Ref<eng::GameObject> panelTopBar;
    eng::Ref<eng::GameObject> bg;
    eng::Vec3 bgStartPos;
    bool isTesting = false;
    eng::Ref<eng::InterstitialAdController> interstitialAdController;
    std::int32_t nTime = 0;
    std::vector<std::int32_t> maxPeople{20, 30, 50, 100, 100, 120};
    std::int32_t addPopuGap = 20;
    eng::Ref<eng::GameObject> panelGameOver;
    eng::Ref<eng::GameObject> panelHighScore;

    // Below this aspect ratio (1030 / 768, single precision) the camera shows more height.
    static constexpr float kWideRatio = 1.3411459f;

    static void describe(eng::TypeBuilder<TestGenerator>& t) {
        t.field("panelTopBar", &TestGenerator::panelTopBar)
            .field("bg", &TestGenerator::bg)
            .field("bgStartPos", &TestGenerator::bgStartPos)
            .field("isTesting", &TestGenerator::isTesting)
            .field("interstitialAdController", &TestGenerator::interstitialAdController)
            .field("nTime", &TestGenerator::nTime)
            .field("maxPeople", &TestGenerator::maxPeople)
            .field("addPopuGap", &TestGenerator::addPopuGap)
            .field("panelGameOver", &TestGenerator::panelGameOver)
            .field("panelHighScore", &TestGenerator::panelHighScore);
        t.handler("gameWin", &TestGenerator::gameWin)
            .handler("gameFailed", &TestGenerator::gameFailed)
            .handler("createHero", &TestGenerator::createHero)
            .handler("AddCoin", &TestGenerator::AddCoin)
            .handler("setLevel", &TestGenerator::setLevel)
            .handler("resetPos", &TestGenerator::resetPos);
    }

    void start() override;

    eng::GameObject* createHero(std::int32_t heroType);
    void gameWin();
    void gameFailed();

    eng::Routine testGenerator();
    eng::Routine autoHero();

    void AddCoin();
    void setLevel(std::int32_t level);
    void resetPos();

    // The orthographic size for a screen of this size (2.3 below kWideRatio, else 2).
    static float cameraSizeFor(int width, int height);

private:
    void refreshTopBar();
};
