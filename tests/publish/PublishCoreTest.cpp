#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ExportPlan.h"
#include "FakeTransport.h"
#include "FileDigest.h"
#include "KnownServers.h"
#include "PublishAddress.h"
#include "PublishDigestCache.h"
#include "PublishManifest.h"
#include "PublishPlan.h"
#include "WebsitePublisher.h"

namespace {

namespace fs = std::filesystem;
using publishtest::FakeServer;

TEST(PublishAddressTest, ReadsWhatUsersWrite) {
    struct Case {
        const char* text;
        PublishProtocol protocol;
        const char* user;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"sftp://ann@example.org:2222/var/www/", PublishProtocol::Sftp, "ann", "example.org", 2222,
         "/var/www"},
        {"SFTP://example.org/~/public_html", PublishProtocol::Sftp, "", "example.org", 0,
         "/~/public_html"},
        {"ftps://web%40host@[::1]:21/site%20one", PublishProtocol::Ftps, "web@host", "::1", 21,
         "/site one"},
        {"ftp://bob@127.0.0.1", PublishProtocol::Ftp, "bob", "127.0.0.1", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PublishAddressParse parsed = ParsePublishAddress(c.text);
        ASSERT_TRUE(parsed.address) << parsed.problem;
        EXPECT_EQ(parsed.address->protocol, c.protocol);
        EXPECT_EQ(parsed.address->user, c.user);
        EXPECT_EQ(parsed.address->host, c.host);
        EXPECT_EQ(parsed.address->port, c.port);
        EXPECT_EQ(parsed.address->path, c.path);
        EXPECT_EQ(ParsePublishAddress(parsed.address->ToString()).address->path, c.path);
    }
    for (const char* bad :
         {"example.org/www", "http://example.org/", "sftp://ann:secret@example.org/www",
          "sftp://example.org:0/", "sftp://example.org:99999/", "sftp:///www",
          "sftp://example.org/a/../b", "ftp://example.org/~/www", "sftp://exa mple.org/",
          "sftp://example.org/a%00b"}) {
        SCOPED_TRACE(bad);
        const PublishAddressParse parsed = ParsePublishAddress(bad);
        EXPECT_FALSE(parsed.address);
        EXPECT_FALSE(parsed.problem.empty());
    }
}

TEST(PublishAddressTest, CheckNotesPlainFtpOnly) {
    const std::optional<ExportProblem> plain = PublishAddressProblem("FTP://ann@example.org/www");
    ASSERT_TRUE(plain);
    EXPECT_EQ(ProblemKindName(plain->kind), "plain ftp");
    EXPECT_EQ(plain->severity, ProblemSeverity::Note);
    for (const char* fine : {"", "ftps://ann@example.org/www", "sftp://example.org/www"})
        EXPECT_FALSE(PublishAddressProblem(fine)) << fine;
}

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// ssh-keygen is the judge of what known_hosts holds: it makes the key, prints its fingerprint and
// hashes the host names.
TEST(KnownServersTest, FindsTheKeyKnownHostsHoldsPlainOrHashed) {
    if (!fs::exists("/usr/bin/ssh-keygen")) GTEST_SKIP() << "ssh-keygen is not installed";
    const fs::path dir = fs::temp_directory_path() / ("pagelorn-known-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string keygen = "/usr/bin/ssh-keygen -q -t ed25519 -N '' -C x -f " +
                               (dir / "key").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(keygen.c_str()), 0);
    ASSERT_EQ(std::system(("/usr/bin/ssh-keygen -lf " + (dir / "key.pub").string() + " > " +
                           (dir / "fingerprint").string())
                              .c_str()),
              0);
    std::istringstream listed(Slurp(dir / "fingerprint"));
    std::string bits, fingerprint;
    listed >> bits >> fingerprint;
    ASSERT_TRUE(fingerprint.starts_with("SHA256:")) << fingerprint;
    std::istringstream pub(Slurp(dir / "key.pub"));
    std::string type, blob;
    pub >> type >> blob;
    std::ofstream(dir / "known_hosts")
        << "# a comment\n@revoked example.org " << type << ' ' << blob << "\n"
        << "other.org,!example.net " << type << " AAAA\n"
        << "example.org,[example.org]:2222 " << type << ' ' << blob << "\n";
    EXPECT_EQ(KnownHostKeyFingerprint(dir / "known_hosts", "example.org"), fingerprint);
    EXPECT_EQ(KnownHostKeyFingerprint(dir / "known_hosts", "[example.org]:2222"), fingerprint);
    EXPECT_EQ(KnownHostKeyFingerprint(dir / "known_hosts", "example.net"), "");
    EXPECT_EQ(KnownHostKeyFingerprint(dir / "missing", "example.org"), "");
    ASSERT_EQ(std::system(("/usr/bin/ssh-keygen -H -f " + (dir / "known_hosts").string() +
                           " >/dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_EQ(Slurp(dir / "known_hosts").find("example.org,"), std::string::npos);
    EXPECT_EQ(KnownHostKeyFingerprint(dir / "known_hosts", "[example.org]:2222"), fingerprint);
    EXPECT_EQ(KnownHostKeyFingerprint(dir / "known_hosts", "example.com"), "");
    fs::remove_all(dir);
}

TEST(KnownServersTest, KeepsOneCertificateAServerAndTheOtherLines) {
    const fs::path dir = fs::temp_directory_path() / ("pagelorn-certs-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const fs::path file = dir / "pagelorn/known_certificates";
    EXPECT_EQ(KnownCertificate(file, "example.org"), "");
    ASSERT_TRUE(RememberCertificate(file, "example.org", "SHA256:one"));
    ASSERT_TRUE(RememberCertificate(file, "[example.org]:990", "SHA256:two"));
    ASSERT_TRUE(RememberCertificate(file, "example.org", "SHA256:three"));
    EXPECT_EQ(KnownCertificate(file, "example.org"), "SHA256:three");
    EXPECT_EQ(KnownCertificate(file, "[example.org]:990"), "SHA256:two");
    EXPECT_EQ(Slurp(file), "[example.org]:990 SHA256:two\nexample.org SHA256:three\n");
    EXPECT_FALSE(RememberCertificate(file, "bad name", "SHA256:x"));
    fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    if (geteuid() != 0) {
        EXPECT_FALSE(RememberCertificate(file, "example.net", "SHA256:x"));
    }
    fs::permissions(file.parent_path(), fs::perms::owner_all);
    fs::remove_all(dir);
}

TEST(PublishManifestTest, RoundTripsAndRefusesWhatIsNotOurs) {
    CPublishManifest manifest;
    manifest.files["Index.htm"] = {12, BytesSha256("twelve bytes")};
    manifest.files["image/A B.JPG"] = {0, BytesSha256("")};
    CPublishManifest read;
    ASSERT_TRUE(ParsePublishManifest(manifest.ToJson(), read).ok);
    EXPECT_EQ(read.files, manifest.files);
    // The text is the one a JSON document of it prints, as earlier versions wrote it.
    manifest.files["a\xff\"b"] = {3, BytesSha256("abc"), -5};
    for (const bool empty : {false, true}) {
        const CPublishManifest shown = empty ? CPublishManifest() : manifest;
        nlohmann::ordered_json list = nlohmann::ordered_json::object();
        for (const auto& [path, file] : shown.files)
            list[path] = {
                {"size", file.size}, {"sha256", file.sha256}, {"modified", file.modified}};
        const nlohmann::ordered_json document = {{"pagelorn-publish", 1}, {"files", list}};
        EXPECT_EQ(
            shown.ToJson(),
            document.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    }
    manifest.files.erase("a\xff\"b");
    EXPECT_EQ(BytesSha256("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    const std::string hash(64, 'a');
    for (const std::string& bad :
         {std::string("not json"), std::string("{\"files\": {}}"),
          "{\"pagelorn-publish\": 1, \"files\": {\"../up\": {\"size\": 1, \"sha256\": \"" + hash +
              "\"}}}",
          "{\"pagelorn-publish\": 1, \"files\": {\"/etc/passwd\": {\"size\": 1, \"sha256\": \"" +
              hash + "\"}}}",
          "{\"pagelorn-publish\": 1, \"files\": {\"a\\\\b\": {\"size\": 1, \"sha256\": \"" + hash +
              "\"}}}",
          std::string("{\"pagelorn-publish\": 1, \"files\": {\"a\": {\"size\": -1, \"sha256\": "
                      "\"x\"}}}"),
          std::string("{\"pagelorn-publish\": 99, \"files\": {}}")}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParsePublishManifest(bad, read).ok);
        EXPECT_TRUE(read.files.empty());
    }
}

class PublisherTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("pagelorn-publish-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        Write("Index.htm", "<html>root</html>");
        Write("Photos.htm", "<html>photos</html>");
        Write("image/A.JPG", std::string(5000, 'a'));
        Write("image/B.JPG", std::string(7000, 'b'));
        Write("thumb/A.jpg", "small a");
        server = std::make_shared<FakeServer>();
    }
    void TearDown() override { fs::remove_all(folder); }

    void Write(const std::string& path, const std::string& bytes) {
        fs::create_directories((folder / path).parent_path());
        std::ofstream(folder / path, std::ios::binary) << bytes;
    }

    PublishResult Publish(bool intoNonempty = false, const std::string& target = "fake://site") {
        return PublishWebsite({.exportFolder = folder,
                               .connect = publishtest::FakeFactory(server),
                               .connections = 3,
                               .intoNonempty = intoNonempty,
                               .dryRun = false,
                               .progress = {},
                               .cancel = nullptr,
                               .target = target});
    }

    // The server's files but the manifest.
    std::map<std::string, std::string> Website() const {
        auto files = server->files;
        files.erase(kPublishManifestName);
        return files;
    }

    // The export's files but its own hidden records, which are never published.
    std::map<std::string, std::string> Exported() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && !entry.path().filename().string().starts_with('.')) {
                std::ifstream in(entry.path(), std::ios::binary);
                files[entry.path().lexically_relative(folder).generic_string()].assign(
                    std::istreambuf_iterator<char>(in), {});
            }
        return files;
    }

    std::size_t LogIndex(const std::string& line) const {
        const auto it = std::find(server->log.begin(), server->log.end(), line);
        EXPECT_NE(it, server->log.end()) << line;
        return static_cast<std::size_t>(it - server->log.begin());
    }

    fs::path folder;
    std::shared_ptr<FakeServer> server;
};

TEST_F(PublisherTest, SendsCopiesThenPagesThenDeletionsThenTheManifest) {
    PublishResult first = Publish();
    ASSERT_TRUE(first.AllSent());
    EXPECT_EQ(first.uploaded, 5u);
    EXPECT_EQ(Website(), Exported());
    const std::size_t lastCopy =
        std::max({LogIndex("rename image/.A.JPG.pagelorn-upload image/A.JPG"),
                  LogIndex("rename image/.B.JPG.pagelorn-upload image/B.JPG"),
                  LogIndex("rename thumb/.A.jpg.pagelorn-upload thumb/A.jpg")});
    EXPECT_LT(lastCopy, LogIndex("upload .Index.htm.pagelorn-upload"));
    EXPECT_LT(lastCopy, LogIndex("upload .Photos.htm.pagelorn-upload"));
    // The folder is claimed before anything goes there.
    EXPECT_EQ(server->log.front(), "upload ..pagelorn-publish.json.pagelorn-upload");

    server->files["notes/mine.txt"] = "someone else's";
    server->log.clear();
    const PublishResult second = Publish();
    EXPECT_TRUE(second.AllSent());
    EXPECT_EQ(second.uploaded, 0u);
    EXPECT_EQ(second.plan.upToDate, 5u);

    Write("Photos.htm", "<html>photos, changed</html>");
    fs::remove(folder / "image/B.JPG");
    server->log.clear();
    const PublishResult third = Publish();
    EXPECT_TRUE(third.AllSent());
    EXPECT_EQ(third.uploaded, 1u);
    EXPECT_EQ(third.deleted, 1u);
    EXPECT_LT(LogIndex("rename .Photos.htm.pagelorn-upload Photos.htm"),
              LogIndex("remove image/B.JPG"));
    EXPECT_EQ(server->log.back(), "rename ..pagelorn-publish.json.pagelorn-upload " +
                                      std::string(kPublishManifestName));
    auto website = Website();
    EXPECT_EQ(website["notes/mine.txt"], "someone else's");
    website.erase("notes/mine.txt");
    EXPECT_EQ(website, Exported());
    EXPECT_EQ(PublishSummary(third), "1 file uploaded (28 bytes), 1 deleted, 3 up to date");
}

TEST_F(PublisherTest, LeavesWhatIsNotOursAlone) {
    server->files["old.htm"] = "their page";
    server->files["Index.htm"] = "their index";
    const PublishResult refused = Publish();
    EXPECT_EQ(refused.status, PublishStatus::NotEmpty);
    EXPECT_TRUE(server->log.empty());

    ASSERT_TRUE(Publish(true).AllSent());
    EXPECT_EQ(server->files["old.htm"], "their page");
    EXPECT_EQ(server->files["Index.htm"], "<html>root</html>");

    server->log.clear();
    server->files[kPublishManifestName] = "{\"pagelorn-publish\": 1, \"files\": {\"../x\": {}}}";
    EXPECT_EQ(Publish().status, PublishStatus::BadManifest);
    server->openResult = {TransportFailure::Login, "no such user", {}};
    const PublishResult login = Publish();
    EXPECT_EQ(login.status, PublishStatus::NotConnected);
    EXPECT_EQ(login.connection.message, "no such user");
    EXPECT_TRUE(server->log.empty());
}

TEST_F(PublisherTest, AFailedUploadPostponesTheDeletionsAndKeepsTheOldEntry) {
    ASSERT_TRUE(Publish().AllSent());
    const std::string oldManifest = server->files[kPublishManifestName];
    Write("image/A.JPG", "new a");
    fs::remove(folder / "thumb/A.jpg");
    server->failing = {"image/A.JPG"};
    const PublishResult failed = Publish();
    ASSERT_EQ(failed.failures.size(), 1u);
    EXPECT_EQ(failed.failures[0].path, "image/A.JPG");
    EXPECT_TRUE(failed.deletionsPostponed);
    EXPECT_EQ(server->files.count("thumb/A.jpg"), 1u);
    EXPECT_EQ(server->files[kPublishManifestName], oldManifest);

    server->failing.clear();
    const PublishResult next = Publish();
    EXPECT_TRUE(next.AllSent());
    EXPECT_EQ(next.uploaded, 1u);
    EXPECT_EQ(next.deleted, 1u);
}

TEST_F(PublisherTest, OnlyFilesWhoseStampChangedAreReadAgain) {
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // A digest that is no file's: taken unread, it shows that the file was not read.
    const std::string made(64, 'a');
    CPublishDigestCache cache;
    for (const std::string path : {"Index.htm", "image/A.JPG", "image/B.JPG"})
        cache.Set(path, ReadFileStamp(folder / path), made, now + 10'000'000'000);
    // Changed just before the scan: the file system's clock may not have moved on since.
    cache.Set("thumb/A.jpg", ReadFileStamp(folder / "thumb/A.jpg"), made, now);
    EXPECT_EQ(cache.Size(), 3u);
    ASSERT_TRUE(cache.Write(folder));
    EXPECT_EQ(CPublishDigestCache::Read(folder), cache);

    // The same size and modification time, other bytes.
    const auto time = fs::last_write_time(folder / "image/B.JPG");
    Write("image/B.JPG", std::string(7000, 'c'));
    fs::last_write_time(folder / "image/B.JPG", time);
    const CPublishDigestCache known = CPublishDigestCache::Read(folder);
    const LocalScan scan = ScanExportFolder(folder, 2, nullptr, &known);
    EXPECT_EQ(scan.filesRead, 3u);
    std::map<std::string, std::string> digests;
    for (const LocalFile& file : scan.files) digests[file.path] = file.file.sha256;
    EXPECT_EQ(digests["Index.htm"], made);
    EXPECT_EQ(digests["image/A.JPG"], made);
    EXPECT_EQ(digests["image/B.JPG"], BytesSha256(std::string(7000, 'c')));
    EXPECT_EQ(digests["thumb/A.jpg"], BytesSha256("small a"));

    // A record cut short or damaged is not used.
    const std::string whole = Slurp(folder / ".pagelorn-publish-cache");
    for (const std::string& damaged :
         {whole.substr(0, whole.rfind("end ")), whole.substr(0, whole.size() - 2),
          std::string("pagelorn-publish-cache 1\nxyz 1 2 3 4 Index.htm\nend 1\n"),
          "pagelorn-publish-cache 1\n" + made + " 1 2 3 4 ../up\nend 1\n"}) {
        Write(".pagelorn-publish-cache", damaged);
        EXPECT_EQ(CPublishDigestCache::Read(folder).Size(), 0u) << damaged;
    }

    // The record stays at home.
    Write(".pagelorn-publish-cache", whole);
    ASSERT_TRUE(Publish().AllSent());
    EXPECT_EQ(Website().count(".pagelorn-publish-cache"), 0u);
    EXPECT_EQ(Website().size(), 5u);
}

TEST_F(PublisherTest, TheScanTakesRegularFilesOnlyNeverLinksOrHiddenNames) {
    Write("deep/er/page.htm", "deep");
    Write(".git/config", "hidden");
    Write("image/.htaccess", "hidden");
    fs::create_symlink(folder / "Index.htm", folder / "link.htm");
    fs::create_directory_symlink(folder / "image", folder / "linked");
    const LocalScan scan = ScanExportFolder(folder, 1, nullptr);
    EXPECT_TRUE(scan.problem.empty()) << scan.problem;
    std::vector<std::string> paths;
    for (const LocalFile& file : scan.files) paths.push_back(file.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"Index.htm", "Photos.htm", "deep/er/page.htm",
                                               "image/A.JPG", "image/B.JPG", "thumb/A.jpg"}));
    EXPECT_EQ(scan.files[2].file.sha256, BytesSha256("deep"));
}

// The export folder remembers the manifest last written there: a publish with nothing changed
// only looks at its size and time, and reads it again once another computer wrote it.
TEST_F(PublisherTest, TheManifestThereIsReadOnlyWhenItChangedSince) {
    ASSERT_TRUE(Publish().AllSent());
    const PublishResult again = Publish();
    EXPECT_TRUE(again.AllSent());
    EXPECT_EQ(again.plan.upToDate, 5u);
    EXPECT_EQ(server->reads, 0);

    CPublishManifest theirs;
    ASSERT_TRUE(ParsePublishManifest(server->files[kPublishManifestName], theirs).ok);
    theirs.files.erase("thumb/A.jpg");
    server->Put(kPublishManifestName, theirs.ToJson());
    const PublishResult changed = Publish();
    EXPECT_EQ(server->reads, 1);
    EXPECT_EQ(changed.uploaded, 1u);
    EXPECT_EQ(changed.plan.copies.at(0).path, "thumb/A.jpg");

    ASSERT_TRUE(Publish(false, "fake://elsewhere").AllSent());
    EXPECT_EQ(server->reads, 2);
    EXPECT_EQ(Website(), Exported());
}

TEST_F(PublisherTest, ADryRunSendsNothing) {
    server->files["stray.txt"] = "x";
    PublishParameters parameters{.exportFolder = folder,
                                 .connect = publishtest::FakeFactory(server),
                                 .connections = 2,
                                 .intoNonempty = true,
                                 .dryRun = true,
                                 .progress = {},
                                 .cancel = nullptr,
                                 .target = {}};
    const PublishResult planned = PublishWebsite(parameters);
    EXPECT_EQ(planned.plan.copies.size(), 3u);
    EXPECT_EQ(planned.plan.pages.size(), 2u);
    EXPECT_EQ(planned.plan.bytesToSend, 12000u + 7 + 17 + 19);
    EXPECT_TRUE(server->log.empty());
}

}  // namespace
