#pragma once
// A requester loaded in design mode, as the requester editor's preview holds it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "requesters/requester_fixture.h"

namespace zarvik::requesters::test {

class DesignFixture : public RequesterFixture {
protected:
    void SetUp() override {
        RequesterFixture::SetUp();
        platform::SetProgramDirectory("T:\\prog");
    }
    void TearDown() override {
        platform::SetProgramDirectory("");
        RequesterFixture::TearDown();
    }
    std::unique_ptr<ControlRequester> Design(const std::string& path) {
        auto control = std::make_unique<ControlRequester>(app_, main_, &window_);
        window_.SetCaption("");
        control->MyInitialize(path, kDesignHost);
        return control;
    }
    // The file "T:\name" as it is on disk now.
    std::string Read(const std::string& name) const { return platform::ReadWholeFile("T:\\" + name).value_or(""); }
};

}  // namespace zarvik::requesters::test
