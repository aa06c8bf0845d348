/*
 * Shared fixture for the tool-window tests. Each test gets a test computer and a temporary folder
 * of its own. It also gets a TScriptedDialogs that answers the windows' file, folder and colour
 * dialogs from queues the test fills in advance. SetUp hooks the dialogs and an error collector
 * into the global ToolHost, and TearDown unhooks them with any driver, so hooks never pass from
 * one test to the next.
 */
#pragma once
// A test computer, scripted answers to the windows' dialogs and the errors
// the windows reported.
#include <QApplication>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "computer/computer.h"
#include "framework/machine_registry.h"
#include "host_tools/tool_dialogs.h"
#include "host_tools/tool_host.h"
#include "machines/test/test_computer.h"

// Answers dialogs in order from the queues. Each filter and start folder offered is recorded, so
// the tests can check what a window asked for.
struct TScriptedDialogs : TToolDialogs {
  std::deque<std::optional<std::string>> Files;  // answers of the file and folder dialogs
  std::deque<int> FilterChoices;                 // file types chosen (1-based)
  std::deque<std::optional<TRgb>> ColorAnswers;
  std::vector<std::string> Filters;              // filters the windows offered
  // Records the filter and takes the next file-type choice, if one is queued; otherwise
  // filter_index keeps its value. An empty Files queue, or a queued nullopt, gives nullopt, the
  // same as a cancelled dialog.
  std::optional<std::string> NextFile(const std::string& filter, int& filter_index) {
    Filters.push_back(filter);
    if (!FilterChoices.empty()) {
      filter_index = FilterChoices.front();
      FilterChoices.pop_front();
    }
    if (Files.empty()) return std::nullopt;
    auto answer = Files.front();
    Files.pop_front();
    return answer;
  }
  std::optional<std::string> OpenFile(QWidget*, const std::string&, const std::string& filter, int& index) override {
    return NextFile(filter, index);
  }
  std::optional<std::string> SaveFile(QWidget*, const std::string&, const std::string& filter, int& index) override {
    return NextFile(filter, index);
  }
  std::vector<std::string> StartFolders;  // where the dialogs that choose their folder started
  std::optional<std::string> OpenFileIn(QWidget*, const std::string&, const std::string& filter, int& index,
                                        const std::string& folder) override {
    StartFolders.push_back(folder);
    return NextFile(filter, index);
  }
  std::optional<std::string> SaveFileIn(QWidget*, const std::string&, const std::string& filter, int& index,
                                        const std::string& folder) override {
    StartFolders.push_back(folder);
    return NextFile(filter, index);
  }
  std::optional<std::string> SelectFolder(QWidget*, const std::string&, const std::string&) override {
    int unused = 0;
    // A folder dialog also adds an entry, an empty one, to Filters, which counts when a test
    // checks Filters.size().
    return NextFile({}, unused);
  }
  // An empty queue gives nullopt, as if the colour dialog had been cancelled.
  std::optional<TRgb> ChooseColor(QWidget*, TRgb) override {
    if (ColorAnswers.empty()) return std::nullopt;
    auto answer = ColorAnswers.front();
    ColorAnswers.pop_front();
    return answer;
  }
};

class ToolWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ToolHost().SetDialogs(&Dialogs);
    // Collects each reported error, so a test can count them instead of seeing a message box.
    ToolHost().OnError = [this](const std::string& text) { Errors.push_back(text); };
    // No settings tree by default, so a test saves window state only when it sets one.
    ToolHost().Settings = nullptr;
    Owner = CreateMachine(*FindMachineClass("TTestComputer"));
    Machine = static_cast<TTestComputer*>(Owner.get());
    // Other checkouts may run the same tests at the same time.
    Folder = std::filesystem::path(testing::TempDir()) /
             ("varnix_tools_" + std::to_string(getpid()) + "_" +
              std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears anything left from an earlier run with the same process id and test name, so the
    // folder starts empty.
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override {
    ToolHost().SetDialogs(nullptr);
    ToolHost().OnError = nullptr;
    // A test may set a driver it owns, as the benches do, so the pointer is cleared before that
    // driver is destroyed.
    ToolHost().SetDriver(nullptr);
    std::filesystem::remove_all(Folder);
  }
  std::string PathOf(const std::string& name) const { return (Folder / name).string(); }

  TScriptedDialogs Dialogs;
  std::vector<std::string> Errors;
  std::unique_ptr<TMachine> Owner;
  TTestComputer* Machine = nullptr;
  std::filesystem::path Folder;
};
