/*
 * Starts the score service with a small web folder behind it and checks its answers over HTTP:
 * headers, the gzip variant, revalidation and the paths that get a 404. For each test the fixture
 * stops the server of the base set-up, fills the folder and starts the service again with web_root
 * pointing there. Tests then ask through get(), a plain client or, where the path must arrive
 * unaltered, a raw connection. The last test calls ScoreService::create directly and expects an
 * error text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "raw_connection.h"
#include "score_server_fixture.h"

namespace astral::scores::testing {
namespace {

namespace fs = std::filesystem;

/// A built web page in miniature: the page, its loader, its module and the module precompressed, one file
/// in a subfolder, a hidden file and a symbolic link that leads out of the folder.
class StaticFilesTest : public ScoreServerTest {
protected:
    fs::path root() const { return folder.path() / "web"; }

    void SetUp() override {
        ScoreServerTest::SetUp();
        // web_root reaches the service through the config given to start(), so the folder is
        // filled between this stop and the start below.
        stop();
        fs::create_directories(root() / "assets");
        write(root() / "index.html", "<!doctype html><title>Astral</title>");
        write(root() / "astral.js", std::string(3000, 'j'));
        // The length 4 keeps the leading zero byte; without it the string would end there and be
        // empty. The file is 4 + 2000 = 2004 bytes.
        write(root() / "astral.wasm", std::string("\0asm", 4) + std::string(2000, 'w'));
        // Not real gzip: finding exactly these bytes in a reply shows that the stored file was
        // sent.
        write(root() / "astral.wasm.gz", "pretend-gzip");
        write(root() / "assets" / "font.ttf", "font");
        write(root() / ".env", "SECRET=1");
        write(folder.path() / "outside.txt", "not for the web");
        // The link's own path lies inside the folder and only its target is outside, so comparing
        // path text alone would let it through.
        fs::create_symlink(folder.path() / "outside.txt", root() / "leak.txt");
        ServiceConfig web = config();
        web.web_root = root().string();
        start(web);
    }

    // Replaces any earlier content. The temporary stream closes at the end of the statement, so
    // the bytes are written before the next request.
    static void write(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    /// A GET whose body is given as sent (the client does not unpack gzip).
    httplib::Result get(const std::string& path, const httplib::Headers& headers = {}) {
        httplib::Client http = client();
        http.set_decompress(false);
        return http.Get(path, headers);
    }
};

TEST_F(StaticFilesTest, ServesEachFileWithItsTypeAndValidators) {
    struct Case {
        const char* path;
        const char* type;
        std::string body;
    };
    const Case cases[] = {
        {"/", "text/html; charset=utf-8", "<!doctype html><title>Astral</title>"},
        {"/index.html", "text/html; charset=utf-8", "<!doctype html><title>Astral</title>"},
        {"/astral.js", "text/javascript; charset=utf-8", std::string(3000, 'j')},
        {"/astral.wasm", "application/wasm", std::string("\0asm", 4) + std::string(2000, 'w')},
        {"/assets/font.ttf", "font/ttf", "font"},
    };
    for (const Case& c : cases) {
        // Leaves gzip out, so astral.wasm must come plain although astral.wasm.gz lies beside it.
        httplib::Result reply = get(c.path, {{"Accept-Encoding", "br, deflate"}});
        ASSERT_TRUE(reply) << c.path;
        EXPECT_EQ(reply->status, 200) << c.path;
        EXPECT_EQ(reply->get_header_value("Content-Type"), c.type) << c.path;
        EXPECT_EQ(reply->body, c.body) << c.path;
        EXPECT_EQ(reply->get_header_value("Content-Encoding"), "") << c.path;
        EXPECT_EQ(reply->get_header_value("Cache-Control"), "no-cache") << c.path;
        EXPECT_NE(reply->get_header_value("ETag"), "") << c.path;
        EXPECT_NE(reply->get_header_value("Last-Modified"), "") << c.path;
        EXPECT_FALSE(reply->has_header("Access-Control-Allow-Origin")) << c.path;
    }
    EXPECT_EQ(table(), "") << "the score endpoints are still there";
}

TEST_F(StaticFilesTest, SendsThePrecompressedFileToClientsThatTakeGzip) {
    httplib::Result packed = get("/astral.wasm", {{"Accept-Encoding", "gzip, deflate, br"}});
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->body, "pretend-gzip");
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(packed->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(packed->get_header_value("Vary"), "Accept-Encoding");

    // A q of 0 means "not acceptable", so finding the word gzip in the header is not enough to
    // pick the packed file.
    httplib::Result refused = get("/astral.wasm", {{"Accept-Encoding", "gzip;q=0"}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->get_header_value("Content-Encoding"), "");
    // With one tag for both forms, a cache holding the packed bytes could be told 304 when it asks
    // for the plain ones.
    EXPECT_NE(refused->get_header_value("ETag"), packed->get_header_value("ETag"));
}

TEST_F(StaticFilesTest, AnUnchangedFileIsNotSentAgainAndANewBuildIs) {
    httplib::Result first = get("/index.html");
    ASSERT_TRUE(first);
    std::string tag = first->get_header_value("ETag");
    httplib::Result again = get("/index.html", {{"If-None-Match", tag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_EQ(again->body, "");
    // Sent without a tag, because If-None-Match takes precedence over the date when both are
    // present.
    httplib::Result dated =
        get("/index.html", {{"If-Modified-Since", first->get_header_value("Last-Modified")}});
    ASSERT_TRUE(dated);
    EXPECT_EQ(dated->status, 304);

    // Last-Modified counts whole seconds and this write may share one with the first, so the check
    // below goes by the tag. The new text is 11 bytes longer.
    write(root() / "index.html", "<!doctype html><title>Astral, new build</title>");
    httplib::Result rebuilt = get("/index.html", {{"If-None-Match", tag}});
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->status, 200);
    EXPECT_EQ(rebuilt->body, "<!doctype html><title>Astral, new build</title>");
}

TEST_F(StaticFilesTest, NothingOutsideTheFolderOrHiddenIsServed) {
    // Three ways of climbing out ("%2e%2e" is ".." percent-encoded), then the link, the hidden
    // file, a folder, a missing name and a path continuing below a file.
    const char* paths[] = {
        "/../outside.txt",
        "/assets/../../outside.txt",
        "/%2e%2e/outside.txt",
        "/leak.txt",
        "/.env",
        "/assets/",
        "/missing.js",
        "/index.html/x",
    };
    for (const char* path : paths) {
        RawConnection connection(port());
        connection.send("GET " + std::string(path) + " HTTP/1.1\r\nHost: a\r\n\r\n");
        std::string reply = connection.receive(std::chrono::seconds(5), true);
        // rfind from position 0 can match only at the start, so 0 means the reply begins with this
        // status; an empty reply gives npos and fails.
        EXPECT_EQ(reply.rfind("HTTP/1.1 404", 0), 0u) << path << ": " << reply.substr(0, 40);
    }
    for (const char* method : {"POST", "PUT", "DELETE"}) {
        httplib::Request request;
        request.method = method;
        request.path = "/index.html";
        httplib::Result reply = client().send(request);
        ASSERT_TRUE(reply) << method;
        EXPECT_EQ(reply->status, 404) << method;
    }
    httplib::Result head = client().Head("/index.html");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->body, "");
}

TEST_F(StaticFilesTest, AWebRootThatIsNoFolderIsRefused) {
    stop();
    ServiceConfig wrong = config();
    // The path exists but is a file, so the error must be about its kind.
    wrong.web_root = (root() / "index.html").string();
    std::string error;
    EXPECT_FALSE(ScoreService::create(wrong, error));
    EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace astral::scores::testing
