#include <gtest/gtest.h>

#include <gif_lib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tool/gif_reader.hpp"
#include "tests/tool/temp_folder.hpp"
#include "tests/tool/tool_process.hpp"
#include "tools/balls_sim/png_picture.hpp"

namespace {

std::vector<unsigned char> bytesOf(const std::string& path) {
  const std::string text = readFile(path);
  return std::vector<unsigned char>(text.begin(), text.end());
}

// A PNG's pixels as a GIF holds them: the colours, without alpha.
std::vector<std::uint32_t> rgbOfPicture(const std::string& path) {
  const std::optional<olc::Sprite> picture = decodePng(bytesOf(path));
  // Not an assertion, because this function returns a value; the empty result then differs from
  // any real frame at the caller.
  EXPECT_TRUE(picture.has_value()) << path;
  std::vector<std::uint32_t> pixels;
  if (!picture) return pixels;
  // Red goes into the lowest byte, as in ShownGif, so the two vectors can be compared directly.
  for (const olc::Pixel& p : picture->pixels)
    pixels.push_back(p.r | (p.g << 8) | (static_cast<std::uint32_t>(p.b) << 16));
  return pixels;
}

ShownGif movieAt(const std::string& path) {
  const std::optional<ShownGif> shown = readGif(bytesOf(path));
  EXPECT_TRUE(shown.has_value()) << path << " is not a GIF";
  // The fallback has no frames, so a test that asserts the number of frames stops before it uses
  // them.
  return shown.value_or(ShownGif{});
}

TEST(BallsSimMovie, HoldsEveryNthFrameAndTheLastAsThePicturesOfThoseFramesShow) {
  TempFolder folder;
  const std::string dir = folder.path.string();
  // The picture of frame 0 alone, to compare the movie's first frame with.
  ASSERT_EQ(runTool({"--config", "B", "--frames", "1", "--picture", "first.png"}, dir).exitStatus, 0);
  const ToolRun run = runTool(
      {"--config", "B", "--frames", "8", "--movie", "m.gif", "--movie-every", "3", "--picture", "last.png"}, dir);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const ShownGif movie = movieAt(folder.file("m.gif"));
  EXPECT_EQ(movie.width, 1160);
  EXPECT_EQ(movie.height, 660);
  EXPECT_TRUE(movie.loopsForever);
  // Frames 0, 3, 6 and the last, 7; 1/60 s a frame: 0.05 s for three, 1/60 s for the last ones.
  ASSERT_EQ(movie.frames.size(), 4u);
  // A delay is a whole number of hundredths, and these follow from rounding the running time: the
  // frames end at 5, 10, 11.67 and 13.33 hundredths, rounded 5, 10, 12 and 13. Rounding each delay
  // alone would give 2 for both of the last ones.
  EXPECT_EQ(movie.delays, (std::vector<int>{5, 5, 2, 1}));
  EXPECT_EQ(movie.frames.front(), rgbOfPicture(folder.file("first.png")));
  EXPECT_EQ(movie.frames.back(), rgbOfPicture(folder.file("last.png")));
  EXPECT_NE(movie.frames[1], movie.frames[2]);  // the field moves between them
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"first.png", "last.png", "m.gif"}));
}

TEST(BallsSimMovie, EndsWithTheFrameThatReadEscapeAndTakesTheScriptsTimes) {
  TempFolder folder;
  const std::string dir = folder.path.string();
  // Escape in frame 4 ends the run after five frames, far below the 100 asked for. The time set in
  // frame 2 stays in force for the frames after it.
  writeFile(folder.file("s.txt"), "2 elapsed 0.1\n4 press escape\n");
  const ToolRun run = runTool({"--config", "D", "--frames", "100", "--script", "s.txt", "--movie", "m.gif",
                               "--movie-every", "2", "--movie-scale", "0.5", "--picture", "last.png"},
                              dir);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const ShownGif movie = movieAt(folder.file("m.gif"));
  EXPECT_EQ(movie.width, 580);
  EXPECT_EQ(movie.height, 330);
  // Frames 0 (two frames of 1/60 s), 2 (two of 0.1 s) and 4, the last one run.
  ASSERT_EQ(movie.frames.size(), 3u);
  // The running time is 3.33, 23.33 and 33.33 hundredths, so the delays are 3, 20 and 10.
  EXPECT_EQ(movie.delays, (std::vector<int>{3, 20, 10}));
  // The last frame at half size: every other pixel of the picture, from the second one on.
  const std::vector<std::uint32_t> picture = rgbOfPicture(folder.file("last.png"));
  ASSERT_EQ(picture.size(), 1160u * 660u);
  // Every seventh row is enough to show a wrong offset or stride. Movie pixel (0, 0) must equal
  // picture pixel (1, 1), which is index 1161.
  for (std::size_t y = 0; y < 330; y += 7) {
    for (std::size_t x = 0; x < 580; ++x) {
      ASSERT_EQ(movie.frames.back()[y * 580 + x], picture[(2 * y + 1) * 1160 + 2 * x + 1]) << x << ", " << y;
    }
  }
}

TEST(BallsSimMovie, AMovieThatCannotBeWrittenLeavesNoOutputAndWrongMovieOptionsAreRefused) {
  TempFolder folder;
  const std::string dir = folder.path.string();
  const ToolRun unwritable =
      runTool({"--config", "B", "--frames", "1", "--dump", "d.csv", "--movie", "nowhere/m.gif"}, dir);
  EXPECT_EQ(unwritable.exitStatus, 1);
  EXPECT_EQ(unwritable.err, "balls-sim: 'nowhere/m.gif': No such file or directory\n");

  const std::vector<std::vector<std::string>> wrong = {
      {"--config", "B", "--movie", "m.gif", "--movie-every", "0"},
      {"--config", "B", "--movie", "m.gif", "--movie-scale", "1.5"},
      {"--config", "B", "--movie-every", "3"},
  };
  for (const std::vector<std::string>& arguments : wrong) {
    const ToolRun run = runTool(arguments, dir);
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_NE(run.err.find("usage: balls-sim"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(folder.entries().empty());
}

// The GIF writer failing as it is made (giflib's memory running out): the one-line message with the
// movie's name and status 1, like any file that cannot be written, and no output left.
TEST(BallsSimMovie, AWriterThatCannotBeMadeIsStatusOneWithItsReason) {
  TempFolder folder;
  ChildSetup failingGiflib;
  failingGiflib.environment = {std::string("LD_PRELOAD=") + GIF_OPEN_FAILURE_PATH};
  const ToolEnd end = finishToolWithSignal(startToolWith(
      {"--config", "B", "--frames", "2", "--movie", "m.gif", "--dump", "d.csv"}, folder.path.string(), failingGiflib));
  EXPECT_EQ(end.signal, 0) << end.run.err;
  EXPECT_EQ(end.run.exitStatus, 1) << end.run.err;
  EXPECT_EQ(end.run.err, std::string("balls-sim: 'm.gif': cannot encode the movie: ") +
                             GifErrorString(E_GIF_ERR_NOT_ENOUGH_MEM) + "\n");
  EXPECT_TRUE(folder.entries().empty()) << folder.entries().front();
}

TEST(BallsSimMovie, FollowsTheOutputPathRulesOfTheOtherOutputs) {
  TempFolder folder;
  const std::string dir = folder.path.string();
  std::filesystem::create_directory(folder.path / "folder");
  writeFile(folder.file("end.csv"), "old\n");
  // The link's target is relative, so it is resolved from the folder the link is in.
  std::filesystem::create_symlink("end.csv", folder.file("link.csv"));
  struct Case {
    std::vector<std::string> outputs;
    std::string reason;
  };
  const Case clashes[] = {
      {{"--movie", "folder"}, "'folder' is a folder, not a file"},
      {{"--picture", "m.gif", "--movie", "m.gif"}, "'m.gif' and 'm.gif' are the same file"},
      {{"--dump", "end.csv", "--movie", "link.csv"}, "'end.csv' and 'link.csv' are the same file"},
  };
  for (const Case& c : clashes) {
    std::vector<std::string> arguments{"--config", "B", "--frames", "1"};
    arguments.insert(arguments.end(), c.outputs.begin(), c.outputs.end());
    const ToolRun run = runTool(arguments, dir);
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the usage text open.
    EXPECT_EQ(run.err.rfind("balls-sim: " + c.reason + " (usage: ", 0), 0u) << run.err;
    // Checked after each refusal: the old file must keep its content, even when it was one of the
    // outputs.
    EXPECT_EQ(readFile(folder.file("end.csv")), "old\n");
  }

  // Through a link: the file it leads to gets the movie, the link stays a link.
  const ToolRun run = runTool({"--config", "B", "--frames", "2", "--movie", "link.csv"}, dir);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link.csv")));
  // The GIF is read from the link's target. A run of two frames has just a first and a last, so
  // both are in the movie.
  EXPECT_EQ(movieAt(folder.file("end.csv")).frames.size(), 2u);
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"end.csv", "folder", "link.csv"}));
}

}  // namespace
