#pragma once
// A requester built from a file body on a headless window system, for the tests of what the
// user does to it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "platform/filesystem.h"
#include "requesters/requester_control.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik::requesters::test {

class RequesterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDriveMap("C=/;T=" + tmp_.str());
        app_.Opt.TempDir = "T:\\tmp";
        app_.MainForm = &main_;
        ws_.AnswerMessageBoxes(ui::mb::OK);
    }
    void TearDown() override { platform::SetDriveMap(""); }

    // Writes "T:\name" with the header line and the body (lines ended by "\n").
    std::string Write(const std::string& name, const std::string& body) {
        tmp_.write(name, "ZARVIK REQUESTER\r\n" + body);
        return "T:\\" + name;
    }
    // A requester in the modal window, built from the file.
    std::unique_ptr<ControlRequester> Modal(const std::string& path) {
        auto control = std::make_unique<ControlRequester>(app_, window_, &window_);
        control->MyInitialize(path, kModalHost);
        EXPECT_EQ(control->IsValid(), -1) << path;
        return control;
    }
    // A requester over a bank cell of button `button`.
    std::unique_ptr<ControlRequester> Embedded(const std::string& path, int16_t button) {
        auto control = std::make_unique<ControlRequester>(app_, main_, &window_);
        control->MyInitialize(path, button);
        EXPECT_EQ(control->IsValid(), -1) << path;
        return control;
    }

    zarvik::test::TempDir tmp_;
    ui::HeadlessWindowSystem ws_;
    zarvik::test::TestApp app_{ws_};
    ui::Form main_{ws_, "FormMain"};
    ui::Form window_{ws_, "FormRequester"};
};

}  // namespace zarvik::requesters::test
