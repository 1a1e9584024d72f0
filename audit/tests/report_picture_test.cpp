// The report's picture of the internal data array as a browser draws it: headless Chromium
// renders the SVG of a full configuration to PNG, and the test looks at the SVG and the pixels.
#include "audit/configuration_report.hpp"
#include "audit/tests/audit_fixtures.hpp"
#include "base/file_io.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <pugixml.hpp>
#include <unistd.h>
#include <zlib.h>

namespace vellicor {
namespace {

using namespace vellicor::testing;

// A refused PNG leaves this at zero size without pixels, which the size assertions at the end of
// Render then report.
struct Picture {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, row by row
};

// Reads four bytes, the most significant first: 00 00 01 02 gives 258. The caller must make sure
// that four bytes follow `at`.
std::uint32_t Big_Endian(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Without the cast a byte of 0x80 or more would be negative where char is signed, and its
        // sign bits would overwrite the bytes already read.
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// Predicts a byte from its left (a), upper (b) and upper-left (c) neighbours by taking the one
// nearest to a + b - c; a tie goes to a, then to b. With a = 10, b = 20 and c = 12, p is 18, the
// distances are 8, 2 and 6, and the result is b.
int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Decodes what Chromium writes: 8-bit RGB or RGBA, not interlaced. Empty on anything else.
Picture Decode_Png(std::string_view png) {
    Picture picture;
    if (!png.starts_with("\x89PNG\r\n\x1A\n")) {
        return {};
    }
    std::string compressed;
    std::size_t channels = 0;
    // Chunks start after the eight bytes of the signature. Each is a four-byte length, a four-byte
    // type, the data and a four-byte checksum, so the next one lies 12 + length further on.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = Big_Endian(png, at);
        const std::string_view type = png.substr(at + 4, 4);
        const std::string_view data = png.substr(at + 8, length);
        if (type == "IHDR") {
            picture.width = Big_Endian(data, 0);
            picture.height = Big_Endian(data, 4);
            const int colour = static_cast<unsigned char>(data[9]);
            // Bytes 8, 9 and 12 of IHDR are the bit depth, the colour type and the interlace
            // method. Colour type 2 is RGB with three channels, 6 is RGBA with four.
            if (data[8] != 8 || data[12] != 0 || (colour != 2 && colour != 6)) {
                return {};
            }
            channels = colour == 2 ? 3 : 4;
        } else if (type == "IDAT") {
            // The pixels form one zlib stream that may be split over several IDAT chunks, so the
            // parts are joined before they are inflated.
            compressed.append(data);
        }
        at += 12 + length;
    }
    const std::size_t stride = picture.width * channels;
    // Every row starts with a byte that names its filter: a row of 100 RGBA pixels takes 401
    // bytes.
    std::vector<unsigned char> raw(picture.height * (stride + 1));
    uLongf raw_size = static_cast<uLongf>(raw.size());
    // Zero channels means that no IHDR was found. A stream that inflates to more or fewer bytes
    // than the header calls for is refused as well.
    if (channels == 0 ||
        uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(compressed.data()),
                   static_cast<uLong>(compressed.size())) != Z_OK ||
        raw_size != raw.size()) {
        return {};
    }
    // The filters treat the row above the first one as zeros.
    std::vector<unsigned char> previous(stride, 0);
    std::vector<unsigned char> line(stride);
    for (std::size_t y = 0; y < picture.height; ++y) {
        const unsigned char filter = raw[y * (stride + 1)];
        // Filters work on bytes: the left neighbour is the same channel one pixel back, or zero in
        // the first pixel. Neighbours must be decoded values, so the line is filled from left to
        // right and becomes `previous` only when it is complete.
        for (std::size_t i = 0; i < stride; ++i) {
            const int x = raw[y * (stride + 1) + 1 + i];
            const int a = i >= channels ? line[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= channels ? previous[i - channels] : 0;
            const int predicted = filter == 1   ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                  : filter == 4 ? Paeth(a, b, c)
                                                : 0;
            // The sum wraps at 256: a stored 250 with a prediction of 10 gives 4.
            line[i] = static_cast<unsigned char>((x + predicted) & 0xFF);
        }
        for (std::size_t x = 0; x < picture.width; ++x) {
            const unsigned char* p = &line[x * channels];
            // Alpha is dropped, so a pixel compares with the 0xRRGGBB fills whether the PNG was
            // RGB or RGBA.
            picture.pixels.push_back(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
        }
        previous = line;
    }
    return picture;
}

// Headless Chromium as the project allows it: a fresh profile, no network of its own, only a
// local file. Empty when the browser is not installed.
std::string Chromium() {
    for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (::access(candidate, X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

bool Screenshot(const std::string& chromium, const std::filesystem::path& page,
                const std::filesystem::path& png, std::size_t width, std::size_t height,
                const std::filesystem::path& profile) {
    // A browser that hangs is ended after 120 seconds, and the non-zero status of timeout then
    // makes the result false. Chromium does not start as root with its sandbox on, hence the extra
    // switch for user 0. The paths stand in single quotes, so none of them may contain one.
    const std::string command =
        "timeout 120 '" + chromium +
        "' --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking "
        "--disable-component-update --disable-sync --hide-scrollbars --user-data-dir='" +
        profile.string() + "'" + (::geteuid() == 0 ? " --no-sandbox" : "") + " --screenshot='" +
        png.string() + "' --window-size=" + std::to_string(width) + "," + std::to_string(height) +
        " 'file://" + page.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(png);
}

// An xml_document cannot be copied and the ASSERT macros need a function that returns void, so
// Render fills this through a reference instead of returning it.
struct Rendered {
    std::string svg; // the picture cut out of the report
    pugi::xml_document document;
    Picture picture;
};

// The report of the configuration in `folder`, its SVG written to `name`.svg beside the
// pictures of the build and rendered to `name`.png.
void Render(const std::filesystem::path& folder, const std::string& name, Rendered& out) {
    const Result<Configuration_View> view = Read_Configuration(Image_Sources_Of(folder), '.');
    ASSERT_TRUE(view.ok());
    const std::string html = Configuration_Report(
        name, view.value(), Check_Configuration(view.value(), '.'), Lang_Strings{});
    const std::size_t start = html.find("<svg");
    const std::size_t end = html.find("</svg>");
    ASSERT_NE(start, std::string::npos);
    // The 6 is the length of the closing tag, which has to stay in for the SVG to parse.
    out.svg = html.substr(start, end + 6 - start);
    ASSERT_TRUE(out.document.load_string(out.svg.c_str()));

    const std::string chromium = Chromium();
    // The SVG has been cut out and parsed by now, so a machine without the browser still checks
    // that much before it skips.
    if (chromium.empty()) {
        GTEST_SKIP()
            << "chromium is not installed (scripts/install-deps.sh installs it; CI has it)";
    }
    const std::filesystem::path pictures = VELLICOR_PICTURE_DIR;
    std::filesystem::create_directories(pictures);
    const std::filesystem::path svg_file = pictures / (name + ".svg");
    ASSERT_TRUE(Write_File_Atomic(svg_file, out.svg));
    // The window takes the size of the SVG, so that one unit becomes one pixel; the pixel counts
    // in the tests rely on this scale.
    const pugi::xml_node svg = out.document.child("svg");
    const auto width = static_cast<std::size_t>(svg.attribute("width").as_double());
    const auto height = static_cast<std::size_t>(svg.attribute("height").as_double());
    Temp_Folder profile;
    const std::filesystem::path png = pictures / (name + ".png");
    // A PNG left by an earlier run would satisfy the existence check in Screenshot.
    std::filesystem::remove(png);
    ASSERT_TRUE(Screenshot(chromium, svg_file, png, width, height, profile.path()));
    const Result<std::string> bytes = Read_File(png);
    ASSERT_TRUE(bytes.ok());
    out.picture = Decode_Png(bytes.value());
    ASSERT_EQ(out.picture.width, width);
    ASSERT_EQ(out.picture.height, height);
}

// The fills of the picture's style.
constexpr std::uint32_t Listener_Fill = 0xBFE6F5;
constexpr std::uint32_t Variable_Fill = 0xC8EBC0;
constexpr std::uint32_t Conflict_Fill = 0xF4A0A0;

TEST(ReportPicture, AFullConfigurationShowsEveryFieldNamedAndVisible) {
    Temp_Folder temp;
    const Full_Configuration full = Make_Full_Configuration();
    ASSERT_EQ(full.Listeners.size(), 100u);
    ASSERT_EQ(full.Variables.size(), 256u);
    Write_Configuration(temp.path(), full.Listeners, full.Variables);
    Rendered full_map;
    Render(temp.path(), "data_array_map_full", full_map);
    // A skip or fatal failure inside Render leaves only Render, so the test has to return by
    // itself before it looks at an empty picture.
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) {
        return;
    }

    // Every box of the SVG: at least 18 units wide, labelled at least with its row, and its
    // bytes in its tooltip.
    std::size_t boxes = 0;
    for (const pugi::xpath_node& g : full_map.document.select_nodes("//g")) {
        ++boxes;
        const std::string title = g.node().child_value("title");
        SCOPED_TRACE(title);
        EXPECT_NE(title.find(": byte"), std::string::npos);
        for (const pugi::xml_node rect : g.node().children("rect")) {
            // A byte is 20 units wide and its box stays one unit inside on either side, which
            // makes 18 the width of a one-byte box.
            EXPECT_GE(rect.attribute("width").as_double(), 18.0);
        }
        EXPECT_TRUE(g.node().child("text")) << "a box without a label";
    }
    // This counts every g element, so the SVG may use g for nothing but boxes.
    EXPECT_EQ(boxes, 100u + 256u);

    // The pixels: boxes of both tables in their own colours, findings in red but not all of it.
    std::map<std::uint32_t, std::size_t> colours;
    for (const std::uint32_t pixel : full_map.picture.pixels) {
        ++colours[pixel];
    }
    // A colour that does not occur is inserted with a count of 0, so its absence fails the
    // comparisons below.
    const std::size_t listeners = colours[Listener_Fill];
    const std::size_t variables = colours[Variable_Fill];
    const std::size_t conflicts = colours[Conflict_Fill];
    // The bound asks for 150 pixels for each of the 100 rows, because labels and edges drawn over
    // a fill take away pixels of its exact colour.
    EXPECT_GT(listeners, 100u * 150u) << "about 200 pixels a listener byte";
    EXPECT_GT(variables, 100u * 150u);
    EXPECT_GT(conflicts, 0u);
    EXPECT_LT(conflicts, (listeners + variables + conflicts) / 2) << "a red bar";
    EXPECT_GT(colours.size(), 20u) << "a blank picture";
}

TEST(ReportPicture, ASmallConfigurationShowsTheArrayAndItsEnd) {
    Temp_Folder temp;
    // The first two listeners cover bytes 0-3 and 2-5 and so conflict. The third takes two bytes
    // from 1999 on, one of them past the end at 2000, which brings the band outside into the
    // picture.
    Write_Configuration(
        temp.path(),
        {{"GGA", Lat_Minutes, "0"}, {"GGA", Lon_Minutes, "2"}, {"GGA", Station_Id, "1999"}},
        {{"Float32", "Lat"}, {"Bool", "Fix"}, {"Bool", "Valid"}});
    Rendered small;
    Render(temp.path(), "data_array_map_small", small);
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) {
        return;
    }
    EXPECT_NE(small.svg.find(">outside the array</text>"), std::string::npos);
    EXPECT_NE(small.svg.find(">2000</text>"), std::string::npos);
    std::map<std::uint32_t, std::size_t> colours;
    for (const std::uint32_t pixel : small.picture.pixels) {
        ++colours[pixel];
    }
    EXPECT_GT(colours[Conflict_Fill], 0u);
    EXPECT_GT(colours[0xCC0000], 0u) << "the mark at byte 2000";
}

} // namespace
} // namespace vellicor
