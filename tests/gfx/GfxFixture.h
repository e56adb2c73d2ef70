// A hidden window with its GL context (and the device, for the drawing tests). Without a
// display the tests skip.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Window.h"

class HiddenWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::DisplayAvailable()) GTEST_SKIP() << "no display: window tests need X or Wayland";
    std::string error;
    window_ = plat::Window::Create("test", 800, 600, true, &error);
    ASSERT_NE(window_, nullptr) << error;
    // Leftovers of an earlier test stay out of this one.
    plat::WindowEvent e;
    while (window_->NextEvent(&e)) {
    }
  }
  std::unique_ptr<plat::Window> window_;
};
