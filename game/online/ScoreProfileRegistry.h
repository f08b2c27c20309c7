#pragma once
// Registers the score upload, high-score table and player profile components.
void registerScoreProfileTypes();
