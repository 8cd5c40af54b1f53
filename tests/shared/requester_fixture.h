#pragma once
// An App with the built-in texts on a headless window system, and a way to answer the
// standard requester as a user would.
#include <gtest/gtest.h>

#include <functional>

#include "app/app.h"
#include "shared/form_multi.h"
#include "ui/headless.h"
#include "support/test_app.h"

namespace zarvik::test {

class RequesterTest : public ::testing::Test {
protected:
    RequesterTest() {
        SetDefaultTexts(app_);
    }

    // Asks a request of the given type; answer plays the user.
    void Ask(int16_t type, const std::function<void(FormMulti&)>& answer) {
        ws_.OnModal("FormMulti", [answer](ui::Form& f) { answer(static_cast<FormMulti&>(f)); });
        ShowRequester(app_, type);
    }
    FormMulti& Window() { return RequesterWindow(app_); }

    ui::HeadlessWindowSystem ws_;  // outlives the App and its windows
    test::TestApp app_{ws_};
};

}  // namespace zarvik::test
