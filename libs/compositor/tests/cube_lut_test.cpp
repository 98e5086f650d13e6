// ".cube" text to tables and texels, and reading the files with the identity the texture cache
// keys them by.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "morvane/compositor/cube_lut.hpp"
#include "morvane/core/atomic_file.hpp"
#include "morvane/core/testing/temp_home.hpp"

namespace morvane::compositor {
namespace {

// The rows of an identity table of size n, red fastest.
std::string identity_rows(std::uint32_t n) {
    std::string rows;
    for (std::uint32_t b = 0; b < n; ++b) {
        for (std::uint32_t g = 0; g < n; ++g) {
            for (std::uint32_t r = 0; r < n; ++r) {
                const auto v = [n](std::uint32_t i) { return std::to_string(double(i) / (n - 1)); };
                rows += v(r) + " " + v(g) + " " + v(b) + "\n";
            }
        }
    }
    return rows;
}

constexpr const char* EIGHT_ROWS = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

struct ErrorCase {
    const char* name;
    std::string text;
    const char* message;
    CubeLutError::Kind kind;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class CubeLutErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CubeLutErrors, AreReportedWithTheirText) {
    const ErrorCase& c = GetParam();
    const auto lut = CubeLut::parse(c.text);
    ASSERT_FALSE(lut) << c.name;
    EXPECT_EQ(lut.error().message(), c.message);
    EXPECT_EQ(lut.error().kind(), c.kind);
}

using K = CubeLutError::Kind;
INSTANTIATE_TEST_SUITE_P(
    Table, CubeLutErrors,
    ::testing::Values(
        ErrorCase{"size_66", "LUT_3D_SIZE 66\n", "invalid LUT_3D_SIZE 66 (expected 2..=65)", K::InvalidSize},
        ErrorCase{"size_1", "LUT_3D_SIZE 1\n0 0 0\n", "invalid LUT_3D_SIZE 1 (expected 2..=65)", K::InvalidSize},
        ErrorCase{"size_missing_value", "# c\nLUT_3D_SIZE\n", "line 2: unreadable LUT_3D_SIZE", K::Line},
        ErrorCase{"size_negative", "LUT_3D_SIZE -2\n", "line 1: unreadable LUT_3D_SIZE", K::Line},
        ErrorCase{"size_fraction", "\n\nLUT_3D_SIZE 2.5\n", "line 3: unreadable LUT_3D_SIZE", K::Line},
        ErrorCase{"size_overflow", "LUT_3D_SIZE 4294967298\n", "line 1: unreadable LUT_3D_SIZE", K::Line},
        ErrorCase{"short_table", "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n",
                  "expected 8 data rows, found 7", K::RowCount},
        ErrorCase{"long_table", std::string("LUT_3D_SIZE 2\n") + EIGHT_ROWS + "0 0 0\n",
                  "expected 8 data rows, found 9", K::RowCount},
        ErrorCase{"two_numbers", "LUT_3D_SIZE 2\n0 0\n", "line 2: expected three numbers", K::Line},
        ErrorCase{"text_in_row", "LUT_3D_SIZE 2\n0 zero 0\n", "line 2: expected three numbers", K::Line},
        ErrorCase{"trailing_remark", "LUT_3D_SIZE 2\n0 0 0 # black\n", "line 2: expected exactly three numbers",
                  K::Line},
        ErrorCase{"lower_case_title", "title \"x\"\n", "line 1: expected three numbers", K::Line},
        ErrorCase{"unknown_keyword", "LUT_3D_INPUT_RANGE 0 1\n", "line 1: expected three numbers", K::Line},
        ErrorCase{"infinity", "LUT_3D_SIZE 2\ninf 0 0\n", "line 2: expected three numbers", K::Line},
        ErrorCase{"not_a_number", "LUT_3D_SIZE 2\n0 nan 0\n", "line 2: expected three numbers", K::Line},
        ErrorCase{"beyond_float", "LUT_3D_SIZE 2\n0 0 1e40\n", "line 2: expected three numbers", K::Line},
        ErrorCase{"beyond_float_negative", "LUT_3D_SIZE 2\n-1e39 0 0\n", "line 2: expected three numbers", K::Line},
        ErrorCase{"domain_beyond_float", "DOMAIN_MAX 1 1 3e38000\n", "line 1: unreadable DOMAIN_MAX", K::Line},
        ErrorCase{"domain_two_values", "DOMAIN_MIN 0 0\n", "line 1: unreadable DOMAIN_MIN", K::Line},
        ErrorCase{"domain_text", "DOMAIN_MAX 1 one 1\n", "line 1: unreadable DOMAIN_MAX", K::Line},
        ErrorCase{"empty_domain", std::string("DOMAIN_MIN 1 0 0\nLUT_3D_SIZE 2\n") + EIGHT_ROWS,
                  "line 0: domain axis 0 is empty (1 >= 1)", K::Line},
        ErrorCase{"reversed_domain",
                  std::string("DOMAIN_MIN 0 0 0.5\nDOMAIN_MAX 1 1 0.25\nLUT_3D_SIZE 2\n") + EIGHT_ROWS,
                  "line 0: domain axis 2 is empty (0.5 >= 0.25)", K::Line},
        ErrorCase{"one_dimensional", "LUT_1D_SIZE 16\n", "missing LUT_3D_SIZE (1D LUTs are not supported)",
                  K::MissingSize},
        ErrorCase{"empty_file", "", "missing LUT_3D_SIZE (1D LUTs are not supported)", K::MissingSize},
        ErrorCase{"rows_without_size", EIGHT_ROWS, "missing LUT_3D_SIZE (1D LUTs are not supported)", K::MissingSize}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(CubeLut, AcceptsCrLfCommentsBlanksAndRowsBeforeTheSize) {
    const std::string text =
        "TITLE \"warm\"\r\n# made by hand\r\n\r\n   0 0 0\r\n1 0 0\r\n0 1 0\r\n1 1 0\r\n"
        "\tLUT_3D_SIZE +2 ignored\r\n0 0 1\r\n1 0 1\r\n\r\n0 1 1\r\n+1 1 1";
    const auto lut = CubeLut::parse(text);
    ASSERT_TRUE(lut) << lut.error().message();
    EXPECT_EQ(lut->size(), 2u);
    EXPECT_EQ(lut->data().size(), 24u);
    EXPECT_EQ((std::array<float, 3>{lut->data()[21], lut->data()[22], lut->data()[23]}),
              (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(lut->domain_min(), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(lut->domain_max(), (std::array<float, 3>{1, 1, 1}));
}

TEST(CubeLut, NumbersTooSmallForAFloatReadAsZero) {
    const auto lut = CubeLut::parse(std::string("DOMAIN_MIN -1e-50 0 0\nLUT_3D_SIZE 2\n1e-50 -1e-60 2.5e-400\n") +
                                    "1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    ASSERT_TRUE(lut) << lut.error().message();
    EXPECT_EQ(lut->domain_min(), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ((std::array<float, 3>{lut->data()[0], lut->data()[1], lut->data()[2]}), (std::array<float, 3>{0, 0, 0}));
}

TEST(CubeLut, CrLfLineNumbersCountEveryLine) {
    const auto lut = CubeLut::parse("# a\r\n\r\nLUT_3D_SIZE 2\r\n0 0\r\n");
    ASSERT_FALSE(lut);
    EXPECT_EQ(lut.error().message(), "line 4: expected three numbers");
}

TEST(CubeLut, LaterDomainAndSizeLinesReplaceEarlierOnes) {
    const std::string text = std::string(
                                 "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\nDOMAIN_MIN -1 -0.5 0.25 extra\n"
                                 "LUT_3D_SIZE 3\nLUT_3D_SIZE 2\nDOMAIN_MAX 4 5 6\n") +
                             EIGHT_ROWS;
    const auto lut = CubeLut::parse(text);
    ASSERT_TRUE(lut) << lut.error().message();
    EXPECT_EQ(lut->size(), 2u);
    EXPECT_EQ(lut->domain_min(), (std::array<float, 3>{-1, -0.5f, 0.25f}));
    EXPECT_EQ(lut->domain_max(), (std::array<float, 3>{4, 5, 6}));
}

TEST(CubeLut, SizeBoundsTwoAndSixtyFiveAreAccepted) {
    for (std::uint32_t n : {2u, 65u}) {
        const auto lut = CubeLut::parse("LUT_3D_SIZE " + std::to_string(n) + "\n" + identity_rows(n));
        ASSERT_TRUE(lut) << n << ": " << lut.error().message();
        EXPECT_EQ(lut->size(), n);
        EXPECT_EQ(lut->data().size(), std::size_t{3} * n * n * n);
    }
}

TEST(CubeLut, TexelsRoundClampAndFollowTheRowOrder) {
    const auto lut = CubeLut::parse(
        "LUT_3D_SIZE 2\n1.2 -0.1 0.5\n0.002 0.998 1e-30\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n-5 5 0.25\n");
    ASSERT_TRUE(lut);
    const std::vector<std::uint8_t> texels = lut_texels(*lut);
    ASSERT_EQ(texels.size(), 32u);
    const std::vector<std::uint8_t> first(texels.begin(), texels.begin() + 8);
    EXPECT_EQ(first, (std::vector<std::uint8_t>{255, 0, 128, 255, 1, 254, 0, 255}));
    const std::vector<std::uint8_t> last(texels.end() - 4, texels.end());
    EXPECT_EQ(last, (std::vector<std::uint8_t>{0, 255, 64, 255}));
}

class TempFolder : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path.string();
    }

    core::testing::TempDir temp_{"morvane-lut"};
    std::filesystem::path dir_ = temp_.path();
};

using LutFiles = TempFolder;

TEST_F(LutFiles, ReadsTheTextWithItsSizeAndTime) {
    const std::string text = std::string("LUT_3D_SIZE 2\n") + EIGHT_ROWS;
    const std::string path = write("grade.cube", text);
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const auto file = read_lut_file(path);
    ASSERT_TRUE(file) << file.error().message();
    EXPECT_EQ(file->text, text);
    EXPECT_EQ(file->key.path, path);
    EXPECT_EQ(file->key.file_size, text.size());

    // Rewritten with the same length: only the time tells the two apart.
    std::string edited = text;
    edited[14] = '1';
    write("grade.cube", edited);
    const auto again = read_lut_file(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text, edited);
    EXPECT_EQ(again->key.file_size, file->key.file_size);
    EXPECT_NE(again->key, file->key);
}

TEST_F(LutFiles, RefusesWhatIsNotARegularFile) {
    const std::string fifo = (dir_ / "pipe.cube").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto from_fifo = read_lut_file(fifo);
    ASSERT_FALSE(from_fifo);
    EXPECT_EQ(from_fifo.error(), core::make_error_code(core::FileErrc::not_regular_file));

    const auto from_folder = read_lut_file(dir_.string());
    ASSERT_FALSE(from_folder);

    const auto missing = read_lut_file((dir_ / "missing.cube").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace morvane::compositor
