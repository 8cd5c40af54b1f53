#pragma once
// Answers the configuration menu with "Standard Adjustments" and then Exit, and the options
// window it opens with the test's actions and then Exit, for as long as the window system
// lives or until the test installs other answers.
#include <functional>

namespace zarvik {
class FormOptions;
namespace ui {
class HeadlessWindowSystem;
}
}  // namespace zarvik

namespace zarvik::test {

void AnswerWithOptionsWindow(ui::HeadlessWindowSystem& ws, std::function<void(FormOptions&)> act);

}  // namespace zarvik::test
