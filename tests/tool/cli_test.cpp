#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/ball_physics.hpp"
#include "tests/tool/file_kind_fixtures.hpp"
#include "tests/tool/temp_folder.hpp"
#include "tests/tool/tool_process.hpp"
#include "tools/balls_sim/scripted_run.hpp"
#include "tools/balls_sim/world_dump.hpp"

namespace {

// Every configuration of the table, as the usage offers them: "usage: balls-sim --config A|B|C|D ".
const std::string usageStart = "usage: balls-sim --config " + joinedConfigurationNames("|", "|") + " ";

// Counts newline characters, so a last line without one is not counted. A result of 1 for a
// message therefore also requires that it ends its line.
std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(BallsSimCommandLine, BadOptionsGetOneUsageLineAndStatusTwo) {
  TempFolder folder;
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--config", "A", "--fast"},
      {"--config"},
      {"--config", "A", "--frames"},
      {"--config", "AB"},
      {"--config", "A", "--frames", "-5"},
      {"--config", "A", "--frames", "many"},
      {"--config", "A", "--elapsed", "-0.01"},
      {"--config", "A", "--elapsed", "soon"},
      {"--config", "A", "--contact", "grid"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    const ToolRun run = runTool(arguments, folder.path.string());
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_EQ(lineCount(run.err), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("balls-sim: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(usageStart), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  EXPECT_TRUE(folder.entries().empty());
}

TEST(BallsSimCommandLine, HelpPrintsTheUsage) {
  TempFolder folder;
  const ToolRun run = runTool({"--help"}, folder.path.string());
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out.rfind(usageStart, 0), 0u) << run.out;
}

TEST(BallsSimCommandLine, AWrongScriptIsRefusedWithItsLineBeforeAnythingRuns) {
  TempFolder folder;
  writeFile(folder.file("moves.txt"), "0 move 10 10\n1 press left\n# fine so far\n2 press left\n");
  const ToolRun run = runTool({"--config", "B", "--script", "moves.txt", "--dump", "d.csv"}, folder.path.string());
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.err, "'moves.txt':4: press of 'left', which is already down (pressed on line 2)\n");
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"moves.txt"});

  // The script's name in the message is quoted, its control bytes escaped.
  const std::string oddName = "odd\x1b[31m\nname.txt";
  writeFile(folder.file(oddName), "0 jump\n");
  const ToolRun odd = runTool({"--config", "B", "--script", oddName}, folder.path.string());
  EXPECT_EQ(odd.exitStatus, 2);
  EXPECT_EQ(odd.err, "'odd\\x1b[31m\\nname.txt':1: unknown event 'jump' (move, press, release or elapsed)\n");
}

TEST(BallsSimCommandLine, AFileThatCannotBeReadOrWrittenGivesItsNameTheReasonAndStatusOne) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path / "folder");
  writeFile(folder.file("ok.txt"), "0 move 1 1\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--config", "B", "--script", "absent.txt"}, "'absent.txt': No such file or directory"},
      {{"--config", "B", "--script", "folder"}, "'folder': Is a directory"},
      // A name is quoted with its escapes, as an option's value is: nothing reaches the terminal
      // raw, and the message stays one line.
      {{"--config", "B", "--script", "no\x1b[2Jscript\n.txt"}, "'no\\x1b[2Jscript\\n.txt': No such file or directory"},
      {{"--config", "B", "--dump", "new\x1b]0;t\x07line\n/d.csv"},
       "'new\\x1b]0;t\\x07line\\n/d.csv': No such file or directory"},
      {{"--config", "B", "--script", "ok.txt", "--dump", "nowhere/d.csv"},
       "'nowhere/d.csv': No such file or directory"},
      // The dump could be written, the picture not: neither appears.
      {{"--config", "B", "--frames", "1", "--dump", "d.csv", "--picture", "nowhere/p.png"},
       "'nowhere/p.png': No such file or directory"},
  };
  for (const Case& bad : cases) {
    const ToolRun run = runTool(bad.arguments, folder.path.string());
    EXPECT_EQ(run.exitStatus, 1) << bad.message;
    EXPECT_EQ(run.err, "balls-sim: " + bad.message + "\n");
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"folder", "ok.txt"}));
  }
}

TEST(BallsSimCommandLine, OutputsThatAreAFolderOrTheSameFileAreAWrongCommandLine) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path / "folder");
  writeFile(folder.file("end.csv"), "old\n");
  // The link's target is relative to the folder the link is in, so it leads to end.csv whatever
  // the working directory is.
  std::filesystem::create_symlink("end.csv", folder.file("link.csv"));
  // Taken after the fixtures are in place; every refused run must leave exactly this listing.
  const std::vector<std::string> before = folder.entries();
  struct Case {
    std::vector<std::string> outputs;
    std::string reason;
  };
  const Case cases[] = {
      {{"--dump", "folder"}, "'folder' is a folder, not a file"},
      {{"--picture", "folder/"}, "'folder/' is a folder, not a file"},
      {{"--dump", "x", "--picture", "x"}, "'x' and 'x' are the same file"},
      {{"--dump", "end.csv", "--picture", "link.csv"}, "'end.csv' and 'link.csv' are the same file"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"--config", "B", "--frames", "1"};
    arguments.insert(arguments.end(), c.outputs.begin(), c.outputs.end());
    const ToolRun run = runTool(arguments, folder.path.string());
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    // The reason comes first and the usage follows in brackets on the same line, which the line
    // count below confirms.
    EXPECT_EQ(run.err.rfind("balls-sim: " + c.reason + " (usage: ", 0), 0u) << run.err;
    EXPECT_EQ(lineCount(run.err), 1u) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(folder.entries(), before);
    // end.csv is named as an output in the last case, so its old content shows that the refusal
    // came before anything was written to it.
    EXPECT_EQ(readFile(folder.file("end.csv")), "old\n");
  }
}

// The starting field of B, as every zero-frame run below dumps it.
std::string startingDumpOfB() {
  // Built by the same functions the tool is made of, so the tests using it check how the bytes are
  // delivered, not whether the field itself is right.
  BallPhysics app(configurationB);
  EXPECT_EQ(runScripted(app, {}, 0, 1.0f / 60.0f), olc::OK);
  return formatDump(app);
}

TEST(BallsSimOutput, WritesIntoAFifoATerminalAndThroughALinkWithoutReplacingThem) {
  const std::string expected = startingDumpOfB();
  TempFolder folder;
  {
    SCOPED_TRACE("a FIFO");
    // The reader has to be there before the tool starts: an ordinary open of a FIFO for writing
    // waits until someone opens it for reading.
    FifoReader reader(folder.file("pipe"));
    const ToolRun run = runTool({"--config", "B", "--frames", "0", "--dump", "pipe"}, folder.path.string());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(reader.received(), expected);
    // Receiving the right bytes is not enough: renaming a temporary over the name would have left
    // a regular file here.
    EXPECT_EQ(fileKind(folder.file("pipe")), "fifo");
  }
  {
    SCOPED_TRACE("a terminal");
    PseudoTerminal terminal;
    const ToolRun run =
        runTool({"--config", "B", "--frames", "0", "--dump", terminal.devicePath()}, folder.path.string());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(terminal.received(), expected);
    EXPECT_EQ(fileKind(terminal.devicePath()), "character device");
  }
  {
    SCOPED_TRACE("a link");
    writeFile(folder.file("kept.csv"), "old\n");
    std::filesystem::create_symlink("kept.csv", folder.file("link.csv"));
    const ToolRun run = runTool({"--config", "B", "--frames", "0", "--dump", "link.csv"}, folder.path.string());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The new content is in the link's target and the link is still a link, so the tool followed
    // it instead of replacing it.
    EXPECT_EQ(readFile(folder.file("kept.csv")), expected);
    EXPECT_EQ(fileKind(folder.file("link.csv")), "link");
  }
  // Lists what the three blocks made, and no temporary besides. The terminal's device lies outside
  // the folder.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"kept.csv", "link.csv", "pipe"}));
}

// Standard output sent to a file by the caller: an output naming that file (as /dev/stdout, or by
// its own path) is written through the stream, not renamed over it, and the summary moves to
// standard error so that the dump stands alone.
TEST(BallsSimOutput, AnOutputIntoStandardOutputsFileIsWrittenThroughItAndTheSummaryGoesToStandardError) {
  const std::string expected = startingDumpOfB();
  TempFolder folder;
  // The name is the folder's path with a suffix, so the file lies beside the folder and the
  // listing at the end can still be empty.
  const std::string standardOutputFile = folder.path.string() + ".stdout";  // where runTool sends it
  for (const std::string& name : {std::string("/dev/stdout"), standardOutputFile}) {
    SCOPED_TRACE(name);
    const ToolRun run = runTool({"--config", "B", "--frames", "0", "--dump", name}, folder.path.string());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // Exact equality also proves that no summary line was mixed into the dump.
    EXPECT_EQ(run.out, expected);
    EXPECT_NE(run.err.find("configuration: B"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(folder.entries().empty());
}

TEST(BallsSimOutput, WhatCannotBeWrittenIsStatusOneWithTheReasonAndNothingIsReplaced) {
  TempFolder folder;
  BoundSocket socket(folder.file("sock"));
  {
    const ToolRun run = runTool({"--config", "B", "--frames", "0", "--dump", "sock"}, folder.path.string());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "balls-sim: 'sock': is a socket; balls-sim writes only to files, character devices and FIFOs\n");
    EXPECT_EQ(fileKind(folder.file("sock")), "socket");
  }
  {
    // A reader that goes away after the first bytes, as `head` does: the write fails. C's dump
    // (some 160 kB) is more than the pipe holds, so the tool still writes when the reader goes.
    FifoReader reader(folder.file("pipe"), 16);
    const ToolRun run =
        runTool({"--config", "C", "--frames", "0", "--dump", "pipe", "--picture", "p.png"}, folder.path.string());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "balls-sim: 'pipe': Broken pipe\n");
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"pipe", "sock"}));
}

TEST(BallsSimScript, EventsAfterTheLastFrameRunAreReportedInOneLine) {
  TempFolder folder;
  writeFile(folder.file("long.txt"),
            "\xEF\xBB\xBF# a byte-order mark first\n0 move 5 5\n3 press x\n4 release x\n7 move 1 1\n");
  struct Case {
    std::string frames;
    std::string err;
  };
  const Case cases[] = {
      {"10", ""},
      {"5", "balls-sim: 'long.txt': 1 event from line 5 on is after the last frame run (frame 4) and had no effect\n"},
      {"2",
       "balls-sim: 'long.txt': 3 events from line 3 on are after the last frame run (frame 1) and had no effect\n"},
      {"0",
       "balls-sim: 'long.txt': 4 events from line 2 on are after the last frame run (frame none) and had no effect\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = runTool({"--config", "B", "--frames", c.frames, "--script", "long.txt"}, folder.path.string());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, c.err) << c.frames << " frames";
  }
}

TEST(BallsSimOutput, ZeroFramesDumpTheStartingFieldAndSummarise) {
  TempFolder folder;
  const ToolRun run = runTool({"--config", "D", "--frames", "0", "--dump", "d.csv"}, folder.path.string());
  // ASSERT rather than EXPECT, since without a successful run there is no dump to compare.
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  BallPhysics app(configurationD);
  ASSERT_EQ(runScripted(app, {}, 0, 1.0f / 60.0f), olc::OK);
  EXPECT_EQ(readFile(folder.file("d.csv")), formatDump(app));
  // The counts are compared with their values, the timings and the memory by label alone, because
  // those differ from run to run.
  for (const char* line :
       {"configuration: D\n", "frames run: 0\n", "balls: 1705\n", "pairs found: 0\n",
        "mean per frame, motion and mouse: ", "mean per frame, contacts: ", "mean per frame, responses: ",
        "mean per frame, drawing: ", "mean per frame, whole frame: ", "peak memory: "}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << " missing from\n" << run.out;
  }
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"d.csv"});
}

TEST(BallsSimOutput, ReplacesExistingOutputsWholeAndLeavesNoTemporaries) {
  TempFolder folder;
  writeFile(folder.file("d.csv"), std::string(500000, 'x'));  // longer than the new dump
  writeFile(folder.file("p.png"), "not a picture");
  const ToolRun run = runTool({"--config", "B", "--frames", "1", "--dump", "d.csv", "--picture", "p.png", "--progress"},
                              folder.path.string());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(parseDump(readFile(folder.file("d.csv"))).has_value());
  // A PNG file starts with one byte that is not a letter, followed by "PNG", hence the substring
  // from index 1.
  EXPECT_EQ(readFile(folder.file("p.png")).substr(1, 3), "PNG");
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"d.csv", "p.png"}));
  // Progress goes to standard error, so that stream is searched for the last report instead of
  // being expected empty.
  EXPECT_NE(run.err.find("100% frame 1/1"), std::string::npos) << run.err;
}

}  // namespace

namespace {

TEST(BallsSimOutput, AnInterruptedRunLeavesNoFileBehind) {
  TempFolder folder;
  writeFile(folder.file("d.csv"), "old\n");
  // The frame count is so large that the run is still going when the signal arrives. Old content
  // in d.csv allows the check that an interrupted run does not touch it.
  const ToolProcess process = startTool(
      {"--config", "B", "--frames", "1000000", "--dump", "d.csv", "--picture", "p.png"}, folder.path.string());
  // Wait until both temporaries exist, i.e. the run is under way, then interrupt it.
  // A generous bound only so that a tool that never gets there fails the test instead of hanging it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  // Three entries are the old d.csv and one temporary for each of the two outputs.
  while (folder.entries().size() < 3 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The signal is sent before the listing is asserted: a failed ASSERT leaves the test at once,
  // and the tool would otherwise go on with its million frames.
  ASSERT_EQ(::kill(process.pid, SIGINT), 0);
  ASSERT_EQ(folder.entries().size(), 3u) << "the run never got under way";
  const ToolRun run = finishTool(process);
  // 130 is 128 plus 2, the number of SIGINT, as shells report a program ended by that signal.
  EXPECT_EQ(run.exitStatus, 130) << run.err;
  EXPECT_NE(run.err.find("interrupted after "), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty());
  // Both temporaries are gone and p.png never appeared.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"d.csv"});
  EXPECT_EQ(readFile(folder.file("d.csv")), "old\n");
}

}  // namespace
