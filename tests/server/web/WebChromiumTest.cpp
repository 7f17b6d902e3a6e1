// Headless Chromium against the web server: a page fetches a file and shows
// a panel snapshot; the dumped DOM holds the file's text and the image's size
// (or "error" without a renderer), and the access log Chromium's requests.
// Skipped without a Chromium program. The browser is killed by its own id
// when it outlives its time limit.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstring>
#include <cstdlib>

#include "server/web/WebPanelImages.h"
#include "server/web/WebServerTestSupport.h"

namespace ZB_FILE_LOCAL {

// Real time on the parent's side. Chromium's own budget below is virtual time, so it cannot end a
// browser that hangs before the page runs.
constexpr auto kBrowserLimit = std::chrono::seconds(90);

// The script leaves its results as data attributes of the body, because the dumped DOM is all the
// test gets back from the page. The fetch turns into 'error' only when no reply arrives: an HTTP
// error status still resolves, and its body text would land in data-file.
constexpr char kPage[] = R"(<!DOCTYPE html>
<html><head><title>zb</title></head><body>
<script>
fetch('/hello.txt').then(r => r.text()).then(t => { document.body.dataset.file = t; },
                                                 () => { document.body.dataset.file = 'error'; });
const img = new Image();
img.onload = () => { document.body.dataset.snap = img.naturalWidth + 'x' + img.naturalHeight; };
img.onerror = () => { document.body.dataset.snap = 'error'; };
img.src = '/.snap?Main.vi&type=png';
document.body.appendChild(img);
</script></body></html>
)";

// ZB_CHROMIUM wins and is returned as it is, without a check that it can run. Otherwise the whole
// PATH is searched for the first name before the second is tried. An empty result means no browser
// and makes SetUp skip the test.
std::string Chromium() {
    if (char const* set = std::getenv("ZB_CHROMIUM"))
        return set;
    char const* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (char const* name : {"chromium", "chromium-browser"}) {
        size_t start = 0;
        // For "/a:/b" the first pass takes "/a" and sets start to 3; the second finds no colon,
        // takes "/b" and breaks. An empty PATH makes one pass with an empty dir.
        while (start <= dirs.size()) {
            size_t const end = dirs.find(':', start);
            std::string const dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::string const candidate = dir + "/" + name;
            // An empty entry is passed over, as it would otherwise turn into a program name in the
            // file system's root directory.
            if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
                return candidate;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    return {};
}

// Appends one PNG chunk: the data's length, the type, the data and a CRC, with both numbers high
// byte first. The 13 bytes of IHDR give the length 00 00 00 0D. The type must have at least four
// characters.
void Chunk(std::string* png, char const* type, std::string const& data) {
    uint32_t const n = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        png->push_back(static_cast<char>(n >> shift));
    std::string const body = std::string(type, 4) + data;
    png->append(body);
    // The CRC covers type and data but not the length, so even the empty IEND chunk has one over
    // its four type bytes.
    uLong const crc = crc32(0, reinterpret_cast<Bytef const*>(body.data()), static_cast<uInt>(body.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        png->push_back(static_cast<char>(crc >> shift));
}

// An RGB image of 7 x 3 pixels.
std::string TestPNG() {
    constexpr uint32_t kWidth = 7, kHeight = 3;
    std::string raw;
    for (uint32_t y = 0; y < kHeight; ++y) {
        // Each row starts with its filter type, 0 for none, which makes 1 + 7 * 3 = 22 bytes a row
        // and 66 in all.
        raw.push_back('\0');
        for (uint32_t x = 0; x < kWidth * 3; ++x)
            raw.push_back(static_cast<char>(x * 40 + y * 80));
    }
    // The buffer has room for the worst case. The size goes in as that capacity and comes back as
    // the packed length, to which the string is then cut.
    std::string packed(compressBound(static_cast<uLong>(raw.size())), '\0');
    uLongf size = static_cast<uLongf>(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<Bytef const*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(size);
    std::string ihdr;
    for (uint32_t v : {kWidth, kHeight})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<char>(v >> shift));
    // The length is given because the literal holds zero bytes, at the first of which a plain C
    // string would end.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    Chunk(&png, "IHDR", ihdr);
    Chunk(&png, "IDAT", packed);
    Chunk(&png, "IEND", "");
    return png;
}

bool RenderPNG(WebPanelImageKey const&, std::string* image) {
    *image = TestPNG();
    return true;
}

// Names carry their length in the first byte, so "Main.vi" is 7 followed by 7 characters, and the
// copy into found takes 8 bytes. Any other name is reported as not found.
int32_t FindMain(unsigned char const* name, Path_t*** path, unsigned char* found) {
    *path = nullptr;
    if (std::string(reinterpret_cast<char const*>(name + 1), name[0]) != "Main.vi")
        return 0;
    std::memcpy(found, name, 1 + name[0]);
    return 1;
}

class WebChromiumTest : public WebServerTest {
protected:
    void SetUp() override {
        // The browser is looked up before a hook is changed or the server started, so a skipped
        // test leaves nothing to undo.
        m_browser = Chromium();
        if (m_browser.empty())
            GTEST_SKIP() << "no Chromium: set ZB_CHROMIUM or put chromium on the PATH";
        m_savedFind = GetWebPanelHooks().findPanelVI.load();
        GetWebPanelHooks().findPanelVI.store(FindMain);
        WebServerTest::SetUp();
        WriteRoot("index.html", kPage);
        WriteRoot("hello.txt", "hello-chromium");
        ASSERT_EQ(WebServerSetLogging(1), mgNoErr);
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp; the base class was not set up then and must
        // not be torn down.
        if (m_browser.empty())
            return;
        WebServerSetPanelRenderer(nullptr);
        WebServerTest::TearDown();
        GetWebPanelHooks().findPanelVI.store(m_savedFind);
    }

    // The DOM Chromium dumps for the page, while this thread serves.
    std::string DumpDOM() {
        // Gives each run in this process its own profile and output file, so no state or dump of
        // an earlier run is picked up.
        static int run = 0;
        std::string const profile = m_box.Host("/profile" + std::to_string(++run)).string();
        std::string const out = m_box.Host("/dom" + std::to_string(run) + ".txt").string();
        std::string const home = m_box.Host("/home").string();
        std::filesystem::create_directories(home);
        std::string const url = "http://127.0.0.1:" + std::to_string(m_port) + "/index.html";
        std::vector<std::string> args = {m_browser, "--headless", "--disable-gpu", "--no-first-run",
                                         "--disable-background-networking", "--disable-component-update",
                                         "--disable-sync", "--disable-quic", "--user-data-dir=" + profile,
                                         "--virtual-time-budget=10000", "--dump-dom", url};
        // Chromium refuses to start as root with its sandbox on. The insertion has to come before
        // argv takes pointers into args.
        if (geteuid() == 0)
            args.insert(args.begin() + 1, "--no-sandbox");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t const pid = fork();
        // The child leaves through _exit, so it runs none of the test program's exit handlers and
        // does not flush its copied output buffers.
        if (pid == 0) {
            int const fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int const null = open("/dev/null", O_WRONLY);
            if (fd < 0 || null < 0 || dup2(fd, 1) < 0 || dup2(null, 2) < 0)
                _exit(126);
            setenv("HOME", home.c_str(), 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        EXPECT_GT(pid, 0);
        int status = 0;
        bool exited = false;
        // Polls with WNOHANG, since a blocking wait would stop this thread from answering the very
        // requests the browser is waiting for.
        Pump([&] { return exited = waitpid(pid, &status, WNOHANG) == pid; },
             static_cast<int>(std::chrono::milliseconds(kBrowserLimit).count()));
        if (!exited) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "Chromium outlived its time limit";
        }
        return ReadHostFile(out);
    }

    std::string m_browser;

private:
    decltype(GetWebPanelHooks().findPanelVI.load()) m_savedFind = nullptr;
};

TEST_F(WebChromiumTest, PageWithFileAndSnapshot) {
    WebServerSetPanelRenderer(RenderPNG);
    std::string const dom = DumpDOM();
    // The page's script says dataset.file, not data-file, so this matches only an attribute that
    // was really set.
    EXPECT_NE(dom.find("data-file=\"hello-chromium\""), std::string::npos) << dom;
    EXPECT_NE(dom.find("data-snap=\"7x3\""), std::string::npos) << dom;
    std::string const log = Log();
    EXPECT_NE(log.find("\"GET /index.html HTTP/1.1\" 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("\"GET /hello.txt HTTP/1.1\" 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("\"GET /.snap?Main.vi&type=png HTTP/1.1\" 200 "), std::string::npos) << log;
}

TEST_F(WebChromiumTest, WithoutRendererTheSnapshotIsAnError) {
    std::string const dom = DumpDOM();
    EXPECT_NE(dom.find("data-file=\"hello-chromium\""), std::string::npos) << dom;
    // FindMain still finds the panel here, so the failure comes from the missing renderer alone,
    // and the file fetched beside it is unaffected.
    EXPECT_NE(dom.find("data-snap=\"error\""), std::string::npos) << dom;
    EXPECT_NE(Log().find("\"GET /.snap?Main.vi&type=png HTTP/1.1\" 500 "), std::string::npos) << Log();
}

}  // namespace ZB_FILE_LOCAL
