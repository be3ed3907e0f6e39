#pragma once
#include "core/Step.h"

enum class StepAnswer { Yes, No, Stopped };

// The window's half of a model's step: shows its refusal (or beeps) and
// gives Stopped, asks its question with the application title as caption
// and gives Yes or No; a step that is done gives Stopped.
StepAnswer AskStep(const StepResult &step);
