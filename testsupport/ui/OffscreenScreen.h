#pragma once

namespace TestSupport {

// Before the application object: the offscreen platform the tests run on
// shows one screen of width x height pixels (the clinic's 1024 x 768)
// instead of its own default. Nothing changes on another platform.
void UseOffscreenScreen(int width, int height);

} // namespace TestSupport
