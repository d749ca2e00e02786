// Cloud storage, gift codes and form posts against loopback servers: the
// requests as the services receive them, the answers each call gets, and
// the download's file handling on its worker.
#include <filesystem>
#include <map>
#include <set>

#include "KivoWebFixture.h"
#include "framework/Util.h"
#include "publisher/KivoGunzip.h"

namespace publishertest {
namespace {

namespace fs = std::filesystem;
using testsupport::HttpPostRecord;
using testsupport::HttpPostRoute;
using testsupport::LoopbackHttpServer;
using Reply = KivoStorageService::WebRequestReturn;

// Runs the storage service against loopback servers, then compares the answer each callback
// received with the request the server recorded. The signing routes recompute the MD5 signature on
// their own, so errcode 0 in a reply shows that the client signed the right text. Run starts a
// call and pumps frames until its callback has been heard, which most upload, delete and download
// checks rely on. Tests that change gameItems repeat TearDown and SetUp to get a service over the
// new items. The closing tests read service settings and inflate gzip data without the fixture.
std::string Md5(const std::string& text) {
    return LoopbackHttpServer::Md5Hex(text);
}

// The storage service as the publisher runs it: it recomputes the signature
// over the game id, the stored name and the key, and answers the address of
// the stored file, or errcode 99 for a bad signature.
HttpPostRoute SigningStorage(const std::string& nameField) {
    return HttpPostRoute{.answer = [nameField](const HttpPostRecord& post) {
        const auto* part = post.Find(nameField);
        // A file part is known by its file name, a plain field by its value, and a missing part
        // gives an empty name. An upload of photo.jpg is thus signed over "photo.jpg", and a
        // delete over the text of its "file" field.
        const std::string name = !part ? "" : part->file ? part->fileName : part->value;
        if (post.Field("sign") != Md5(post.Field("g_id") + name + kSigningKey))
            return std::string(R"({"errcode":99,"errmsg":"bad sign","data":""})");
        return R"({"errcode":0,"errmsg":"","data":"http://cdn.test/)" + name + R"("})";
    }};
}

// Lists one level only. A set makes the comparison independent of the order in which the directory
// is read, and a folder that does not exist throws.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Holds the shared service and the three signed routes. Some tests call TearDown and SetUp in
// mid-test after changing gameItems, so the pair has to work repeatedly.
class KivoStorageServiceTest : public KivoWebFixture {
protected:
    void SetUp() override {
        KivoWebFixture::SetUp();
        service = KivoStorageService::shareInstance();
        // Both upload paths carry the name in the file part "video", while the delete path carries
        // it in the plain field "file".
        storage.ServePost("/push.php", SigningStorage("video"));
        storage.ServePost("/protracted/push.php", SigningStorage("video"));
        storage.ServePost("/protracted/delete.php", SigningStorage("file"));
    }
    void TearDown() override {
        // Gives up this reference before the base class takes down what the service was built on.
        service.reset();
        KivoWebFixture::TearDown();
    }
    // Runs one call to its answer.
    StorageAnswer Run(const std::function<void(KivoStorageService::RequestCallback)>& call) {
        // The callback writes into this local, so the wait must end before it is returned. A call
        // that answers before it returns also works, since the flag is then already set when the
        // wait starts.
        StorageAnswer answer;
        call(answer.Callback());
        EXPECT_TRUE(PumpUntil([&] { return answer.called; }));
        return answer;
    }
    // Reorders the arguments of UploadFile. With data the file is not read, and an empty rename
    // keeps the file's own name.
    StorageAnswer Upload(KivoStorageTime type, const std::string& file, const std::string& rename,
                         std::optional<std::string> data, bool cdn) {
        return Run([&](auto callback) { service->UploadFile(type, file, callback, rename, data, cdn); });
    }
    // An empty folder means the service's own storage folder; again asks for a new download even
    // if the target exists.
    StorageAnswer Download(const std::string& url, const std::string& folder = {}, bool again = false) {
        return Run([&](auto callback) { service->DownloadFile(url, callback, folder, again); });
    }

    std::shared_ptr<KivoStorageService> service;
};

TEST_F(KivoStorageServiceTest, TheServiceLivesBelowTheBridgeAndMakesItsFolder) {
    EXPECT_EQ(service->Object()->Name(), "KivoStorageService");
    EXPECT_EQ(service->Object()->transform().Parent(), bridge->Object());
    EXPECT_EQ(KivoStorageService::shareInstance(), service);
    // The path ends in a slash, and other tests append file names to it directly.
    EXPECT_EQ(service->mStoragePath, Device().temporaryCachePath + "/storage/");
    EXPECT_TRUE(fs::is_directory(service->mStoragePath));
}

TEST_F(KivoStorageServiceTest, UploadsPostTheirFieldsInOrderSignedOverTheStoredName) {
    struct Case {
        KivoStorageTime type;
        bool cdn;
        std::string path;
        std::string v;
        std::string day;
    };
    // The two zero bytes at the end would be lost if the body were treated as a C string anywhere;
    // all 5002 bytes must arrive.
    const std::string bytes = LoopbackHttpServer::RandomBody(5000, 11) + std::string(2, '\0');
    // Uploads with a day limit go to /push.php with v 3, whichever cdn flag these rows give.
    // Uploads without a limit go to the protracted path with an empty day, and there the flag
    // decides v: 2 without cdn, 3 with it.
    for (const auto& c : {Case{KivoStorageTime::Three, false, "/push.php", "3", "3"},
                          Case{KivoStorageTime::Thirty, true, "/push.php", "3", "30"},
                          Case{KivoStorageTime::None, false, "/protracted/push.php", "2", ""},
                          Case{KivoStorageTime::None, true, "/protracted/push.php", "3", ""}}) {
        SCOPED_TRACE(c.path + " v" + c.v + " day" + c.day);
        // Each row expects exactly one post, so those of earlier rows are dropped first.
        storage.ClearLog();
        auto answer = Upload(c.type, "/ignored/when/renamed.png", "photo.jpg", bytes, c.cdn);
        ASSERT_TRUE(answer.successed);
        ASSERT_TRUE(answer.reply);
        // errcode 0: the server's recomputed signature matched.
        EXPECT_EQ(answer.reply->errcode, 0);
        EXPECT_EQ(answer.reply->data, "http://cdn.test/photo.jpg");
        EXPECT_TRUE(answer.mainThread);
        ASSERT_EQ(storage.Posts().size(), 1u);
        const auto post = LastPost(storage);
        EXPECT_EQ(post.path, c.path);
        EXPECT_EQ(post.contentType, "multipart/form-data");
        // The vector comparison checks the order of the fields as well as their names.
        EXPECT_EQ(post.Names(), (std::vector<std::string>{"v", "day", "g_id", "video", "sign"}));
        EXPECT_EQ(post.Field("v"), c.v);
        // Find separates a day that was sent empty from one that was not sent.
        ASSERT_NE(post.Find("day"), nullptr);
        EXPECT_EQ(post.Field("day"), c.day);
        EXPECT_EQ(post.Field("g_id"), kGameId);
        const auto* video = post.Find("video");
        ASSERT_NE(video, nullptr);
        EXPECT_TRUE(video->file);
        EXPECT_EQ(video->fileName, "photo.jpg");
        EXPECT_EQ(video->contentType, "application/octet-stream");
        EXPECT_EQ(video->value, bytes);
        EXPECT_EQ(post.Field("sign"), Md5(std::string(kGameId) + "photo.jpg" + kSigningKey));
    }

    // Without bytes the worker reads the file, and without a new name the
    // file's own name is stored and signed.
    const std::string folder = testsupport::MakeTempDir("upload");
    // The space has to reach the server unescaped, since the signature covers the name as it is
    // stored.
    const std::string file = folder + "/shot 1.png";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // worker reads it.
    std::ofstream(file, std::ios::binary) << bytes;
    auto answer = Upload(KivoStorageTime::None, file, "", std::nullopt, true);
    ASSERT_TRUE(answer.reply);
    EXPECT_EQ(answer.reply->errcode, 0);
    const auto post = LastPost(storage);
    EXPECT_EQ(post.Find("video")->fileName, "shot 1.png");
    EXPECT_EQ(post.Find("video")->value, bytes);
    EXPECT_EQ(post.Field("sign"), Md5(std::string(kGameId) + "shot 1.png" + kSigningKey));
    // Four table rows and the upload from a file make five; clearing the server's log does not
    // touch the host's records.
    EXPECT_EQ(Host().Records().Count("webrequest", "POST"), 5u);
}

TEST_F(KivoStorageServiceTest, TheStorageHostFollowsTheFirstAndroidItemsDataCentre) {
    LoopbackHttpServer other;
    other.ServePost("/push.php", SigningStorage("video"));
    for (const std::string centre : {"SND", "TW", "SG", "EU"}) {
        SCOPED_TRACE(centre);
        std::string lower = centre;
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values. "SND" becomes the "snd" of the setting key.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // The first item decides; the second names another centre.
        gameItems = {GameItem(centre), GameItem(centre == "EU" ? "SND" : "EU")};
        // The service and its configuration are built again so that the new items take effect.
        TearDown();
        SetUp();
        // First every centre points at an address meant to fail, then the expected one at the live
        // server, so choosing the wrong centre fails the upload.
        for (const char* key :
             {"storage.baseUrl.snd", "storage.baseUrl.tw", "storage.baseUrl.sg", "storage.baseUrl.eu"})
            settings.Set(key, "http://127.0.0.1:1");
        Setting("storage.baseUrl." + lower, other.BaseUrl());
        // This server outlives the repeated set-up and keeps its posts, so only the difference
        // counts.
        const size_t before = other.Posts().size();
        auto answer = Upload(KivoStorageTime::Three, "", "a.png", std::string("x"), false);
        EXPECT_TRUE(answer.successed);
        EXPECT_EQ(other.Posts().size(), before + 1);
    }
}

TEST_F(KivoStorageServiceTest, NoHostForTheItemAnswersFailureWithoutARequest) {
    struct Case {
        std::string name;
        nlohmann::json items;
        int channel;
        std::string host;
    };
    // The first row has an item but an empty host. The other two have a working host, so their
    // failure must come from the missing item or configuration.
    const Case cases[] = {
        {"no host for the centre", nlohmann::json::array({GameItem("SG")}), 2, ""},
        {"no item", nlohmann::json::array(), 2, storage.BaseUrl()},
        {"no configuration", nlohmann::json::array({GameItem("SG")}), 0, storage.BaseUrl()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gameItems = c.items;
        TearDown();
        SetUp();
        Channel(c.channel);
        Setting("storage.baseUrl.sg", c.host);
        auto upload = Upload(KivoStorageTime::None, "", "a.png", std::string("x"), true);
        auto remove = Run([&](auto callback) { service->DeleteFile("a.png", callback); });
        // Upload and delete have to fail alike, with no reply object.
        for (const auto* answer : {&upload, &remove}) {
            EXPECT_FALSE(answer->successed);
            EXPECT_FALSE(answer->reply);
        }
        EXPECT_TRUE(storage.Posts().empty());
        // The host's records would also show a request sent to some other address, which the
        // storage server's log could not.
        EXPECT_EQ(Host().Records().Count("webrequest"), 0u);
    }
}

TEST_F(KivoStorageServiceTest, RepliesAreReadOrFailWithTheRequestsError) {
    // The request itself succeeded, so successed is true; the refusal travels in the reply as
    // errcode 5.
    storage.ServePost("/push.php", HttpPostRoute{.body = R"({"errcode":5,"errmsg":"full","data":""})"});
    auto rejected = Upload(KivoStorageTime::Three, "", "a.png", std::string("x"), false);
    ASSERT_TRUE(rejected.successed);
    EXPECT_EQ(rejected.reply->errcode, 5);
    EXPECT_EQ(rejected.reply->errmsg, "full");

    // Starting a server and stopping it again yields an address where the connection is refused.
    LoopbackHttpServer gone;
    const std::string refused = gone.BaseUrl();
    gone.Stop();
    // One second against the 4000 ms delay of the time-out row, so the client gives up first.
    KivoWebPost::RequestTimeoutSeconds = 1;
    struct Case {
        std::string name;
        HttpPostRoute route;
        std::string base;
    };
    // Status 500 fails although its body reads as a success. An errcode given as text is the wrong
    // shape. 4294967296 is 2 to the power 32 and would become 0, a false success, if it were cut
    // to 32 bits.
    const Case cases[] = {
        {"status 500", {.status = 500, .body = R"({"errcode":0,"errmsg":"","data":"x"})"}, ""},
        {"not json", {.body = "<html>busy</html>"}, ""},
        {"json of another shape", {.body = R"({"errcode":"0","data":"x"})"}, ""},
        {"errcode beyond 32 bits", {.body = R"({"errcode":4294967296})"}, ""},
        {"time-out", {.body = R"({"errcode":0})", .delayMs = 4000}, ""},
        {"refused", {}, refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storage.ServePost("/push.php", c.route);
        Setting("storage.baseUrl.sg", c.base.empty() ? storage.BaseUrl() : c.base);
        // Each failure must add exactly one error line, so the count is taken anew for each row.
        const size_t before = CountLogged("Send Error: ");
        auto answer = Upload(KivoStorageTime::Three, "", "a.png", std::string("x"), false);
        EXPECT_FALSE(answer.successed);
        EXPECT_FALSE(answer.reply);
        EXPECT_EQ(CountLogged("Send Error: "), before + 1);
    }

    // A file that is not there ends the worker's wait with failure and no request.
    storage.ClearLog();
    // The last row left a dead address here; with the live one back, the missing file is the only
    // cause of failure.
    Setting("storage.baseUrl.sg", storage.BaseUrl());
    auto missing = Upload(KivoStorageTime::None, "/no/such/picture.png", "", std::nullopt, true);
    EXPECT_FALSE(missing.successed);
    EXPECT_FALSE(missing.reply);
    EXPECT_TRUE(storage.Posts().empty());
}

TEST_F(KivoStorageServiceTest, TwoUploadsAtOnceRunApartAndEachHearsItsOwnReply) {
    auto route = SigningStorage("video");
    auto sign = route.answer;
    // Keeps the signing answer but holds each post open for 300 ms, long enough for the two
    // uploads to overlap.
    storage.ServePost("/push.php", HttpPostRoute{.delayMs = 300, .answer = sign});
    StorageAnswer first, second;
    // The sizes differ widely, 100000 bytes against 7, and so do the names, so a swapped reply
    // would show in its data.
    service->UploadFile(KivoStorageTime::Five, "", first.Callback(), "one.png", std::string(100000, '1'),
                        false);
    service->UploadFile(KivoStorageTime::Five, "", second.Callback(), "two.png", std::string(7, '2'), false);
    // Both callbacks write into locals of this test, and the replies are dereferenced below, so
    // the test goes on only once both were heard.
    ASSERT_TRUE(PumpUntil([&] { return first.called && second.called; }));
    ASSERT_TRUE(first.reply && second.reply);
    EXPECT_EQ(first.reply->data, "http://cdn.test/one.png");
    EXPECT_EQ(second.reply->data, "http://cdn.test/two.png");
    EXPECT_TRUE(first.mainThread && second.mainThread);
    // Both were at the server at the same time.
    EXPECT_EQ(storage.PeakInFlight(), 2);
}

TEST_F(KivoStorageServiceTest, ADeletePostsAUrlEncodedSignedForm) {
    // An unencoded "&" would split the field in two. The signature is taken over the plain name,
    // not its encoded form.
    auto answer = Run([&](auto callback) { service->DeleteFile("old pic&1.png", callback); });
    ASSERT_TRUE(answer.successed);
    EXPECT_EQ(answer.reply->errcode, 0);
    const auto post = LastPost(storage);
    EXPECT_EQ(post.path, "/protracted/delete.php");
    EXPECT_EQ(post.contentType, "application/x-www-form-urlencoded");
    // Unlike an upload, a delete has no day, and the signature comes before the name.
    EXPECT_EQ(post.Names(), (std::vector<std::string>{"v", "g_id", "sign", "file"}));
    EXPECT_EQ(post.Field("v"), "3");
    EXPECT_EQ(post.Field("file"), "old pic&1.png");
    EXPECT_EQ(post.Field("sign"), Md5(std::string(kGameId) + "old pic&1.png" + kSigningKey));

    storage.ServePost("/protracted/delete.php", HttpPostRoute{.status = 500});
    auto failed = Run([&](auto callback) { service->DeleteFile("a.png", callback); });
    EXPECT_FALSE(failed.successed);
    EXPECT_FALSE(failed.reply);
}

TEST_F(KivoStorageServiceTest, DownloadsAreGunzippedAndSavedUnderTheirOwnName) {
    const std::string picture = LoopbackHttpServer::RandomBody(300000, 5);
    storage.Serve("/a/b/pic.png.gz", Gzip(picture));
    storage.Serve("/plain/notes.txt", "just text");
    const std::string elsewhere = testsupport::MakeTempDir("saves");
    struct Case {
        std::string url;
        std::string folder;
        std::string target;
        std::string content;
    };
    const std::string store = service->mStoragePath;
    // The ".gz" ending, the query and the fragment are all dropped from the saved name, so
    // "pic.png.gz?v=2#top" is saved as "pic.png". The folder may come with or without its final
    // slash, and a file without ".gz" is saved as received.
    for (const auto& c :
         {Case{storage.Url("/a/b/pic.png.gz"), "", store + "pic.png", picture},
          Case{storage.Url("/a/b/pic.png.gz?v=2#top"), elsewhere, elsewhere + "/pic.png", picture},
          Case{storage.Url("/plain/notes.txt"), elsewhere + "/", elsewhere + "/notes.txt", "just text"}}) {
        SCOPED_TRACE(c.url);
        auto answer = Download(c.url, c.folder, true);
        ASSERT_TRUE(answer.successed);
        ASSERT_TRUE(answer.reply);
        EXPECT_EQ(answer.reply->errcode, 0);
        EXPECT_EQ(answer.reply->errmsg, "");
        // Compared as paths, so a doubled slash between folder and name makes no difference.
        EXPECT_EQ(fs::path(answer.reply->data), fs::path(c.target));
        EXPECT_EQ(ReadAll(c.target), c.content);
        EXPECT_TRUE(answer.mainThread);
    }
    // Only the saved files: no temporary is left beside them.
    EXPECT_EQ(FilesIn(elsewhere), (std::set<std::string>{"pic.png", "notes.txt"}));
    EXPECT_EQ(FilesIn(store), (std::set<std::string>{"pic.png"}));
}

TEST_F(KivoStorageServiceTest, AnExistingTargetAnswersAtOnceUnlessARedownloadIsAsked) {
    storage.Serve("/pic.png.gz", Gzip("fresh"));
    const std::string target = service->mStoragePath + "pic.png";
    std::ofstream(target) << "kept";
    StorageAnswer answer;
    // Called directly and not through Download, whose pumping would hide whether the answer came
    // inside the call.
    service->DownloadFile(storage.Url("/pic.png.gz"), answer.Callback(), "", false);
    // Inside the call, without a frame or a request.
    ASSERT_TRUE(answer.called);
    EXPECT_TRUE(answer.successed);
    EXPECT_EQ(fs::path(answer.reply->data), fs::path(target));
    // Gives a request that was wrongly started a few frames to reach the server before the count
    // is read.
    driver->PumpFrames(3);
    EXPECT_EQ(storage.RequestCount("/pic.png.gz"), 0u);
    EXPECT_EQ(ReadAll(target), "kept");

    auto again = Download(storage.Url("/pic.png.gz"), "", true);
    EXPECT_TRUE(again.successed);
    EXPECT_EQ(storage.RequestCount("/pic.png.gz"), 1u);
    EXPECT_EQ(ReadAll(target), "fresh");
}

TEST_F(KivoStorageServiceTest, AFailedDownloadLeavesNoNewFileAndTheEarlierOneWhole) {
    const std::string big = std::string(5000, 'z');
    // Random bytes hardly compress, so the first 20000 bytes are a real cut through the stream.
    storage.Serve("/truncated.bin.gz", Gzip(LoopbackHttpServer::RandomBody(50000, 9)).substr(0, 20000));
    storage.Serve("/big.bin.gz", Gzip(big));
    storage.Serve("/fine.bin", "fine");
    // One byte less than the 5000 that big.bin inflates to.
    Setting("storage.gunzipCapBytes", "4999");
    const std::string folder = testsupport::MakeTempDir("failed");
    struct Case {
        std::string path;
        std::string name;
        // Saved elsewhere: a folder that does not exist, so the write fails.
        bool unwritable = false;
    };
    // The rows fail at different stages: no such route, a broken stream, an output above the cap,
    // and a write into a folder that is not there.
    for (const auto& c : {Case{"/missing.bin", "missing.bin"}, Case{"/truncated.bin.gz", "truncated.bin"},
                          Case{"/big.bin.gz", "big.bin"}, Case{"/fine.bin", "fine.bin", true}}) {
        SCOPED_TRACE(c.path);
        const std::string into = c.unwritable ? folder + "/no/such/folder" : folder;
        auto fresh = Download(storage.Url(c.path), into, false);
        EXPECT_FALSE(fresh.successed);
        EXPECT_FALSE(fresh.reply);
        // Nothing may remain after the failure, neither the target nor a temporary file.
        EXPECT_TRUE(FilesIn(folder).empty());
        // The missing folder cannot hold an earlier file, so the second half does not apply.
        if (c.unwritable) continue;
        // Now a good file stands at the target; the failed second download must leave its content
        // as it was.
        std::ofstream(folder + "/" + c.name) << "earlier";
        auto again = Download(storage.Url(c.path), into, true);
        EXPECT_FALSE(again.successed);
        EXPECT_EQ(ReadAll(folder + "/" + c.name), "earlier");
        EXPECT_EQ(FilesIn(folder), std::set<std::string>{c.name});
        // The next row expects to start with an empty folder.
        fs::remove(folder + "/" + c.name);
    }
    // The cap is a ceiling: an output of exactly the cap is whole.
    Setting("storage.gunzipCapBytes", "5000");
    EXPECT_TRUE(Download(storage.Url("/big.bin.gz"), folder, true).successed);
    EXPECT_EQ(ReadAll(folder + "/big.bin"), big);
}

TEST_F(KivoStorageServiceTest, UnsafeDownloadNamesAreRefusedWithoutARequest) {
    // An absent name means the address must be refused; compressed is compared only for accepted
    // names.
    struct Case {
        std::string url;
        std::optional<std::string> name;
        bool compressed = false;
    };
    const std::string base = storage.BaseUrl();
    // The query is cut before the name is sought, so "/y.gz" inside it counts for nothing.
    // Dropping ".gz" must not leave a bad name either: "...gz" would become ".." and ".gz" would
    // become empty. An address without a path has no name, rather than its host. The zero byte is
    // built separately because it would end a literal.
    const Case cases[] = {
        {base + "/a/b/pic.png.gz", "pic.png", true},
        {base + "/a/b/pic.png.gz?v=2", "pic.png", true},
        {base + "/a/b/pic.png?x=/y.gz#f", "pic.png", false},
        {base + "/a/.hidden", ".hidden", false},
        {base + "/a/b/", std::nullopt},
        {base, std::nullopt},
        {base + "/a/..", std::nullopt},
        {base + "/a/.", std::nullopt},
        {base + "/a/...gz", std::nullopt},
        {base + "/a/.gz", std::nullopt},
        {base + "/a/b\\..\\..\\x", std::nullopt},
        {base + "/a/x" + std::string(1, '\0') + "y", std::nullopt},
        {base + "/a/x\x01y", std::nullopt},
        {base + "/a/x\x7fy", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto name = KivoStorageService::NameOfDownload(c.url);
        // Also guards the dereference of c.name below, as both sides then have a value or neither
        // has.
        ASSERT_EQ(name.has_value(), c.name.has_value());
        if (!name) {
            auto answer = Download(c.url, "", true);
            EXPECT_FALSE(answer.successed);
            continue;
        }
        EXPECT_EQ(name->name, *c.name);
        EXPECT_EQ(name->compressed, c.compressed);
    }
    // Accepted names are only parsed here and refused ones end before the network, so no request
    // at all is expected.
    EXPECT_EQ(Host().Records().Count("webrequest"), 0u);
    EXPECT_TRUE(storage.Requests().empty());
}

TEST_F(KivoStorageServiceTest, GiftCodesTravelOnlyOverHttpsAndComeBackAsBase64) {
    const std::string token = "sso-TOKEN-3c9d1e";
    // Holds UTF-8 characters of two, three and four bytes, which must survive the way through
    // Base64 and back.
    const std::string text = "Geschenk \xC3\xBC\xE2\x9C\x93 \xF0\x9F\x8E\x81 ok";
    secureReports.ServePost("/cdkey", HttpPostRoute{.body = text});
    secureReports.ServePost("/cdkey-broken", HttpPostRoute{.status = 500});
    struct Heard {
        bool called = false;
        bool ok = false;
        std::optional<std::string> text;
    };
    // Does the work of Run for a callback that receives optional text instead of a storage reply.
    auto redeem = [&](const std::string& url) {
        Heard heard;
        service->SendCDKey(url, token, "game-9", "CODE-1", [&](bool ok, std::optional<std::string> t) {
            heard = {true, ok, std::move(t)};
        });
        EXPECT_TRUE(PumpUntil([&] { return heard.called; }));
        return heard;
    };
    auto good = redeem(secureReports.Url("/cdkey"));
    ASSERT_TRUE(good.ok);
    EXPECT_EQ(good.text, FrameWork::Util::ToBase64String(text));
    EXPECT_EQ(FrameWork::Util::UnBase64String(*good.text), text);
    const auto post = LastPost(secureReports);
    EXPECT_EQ(post.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(post.Names(), (std::vector<std::string>{"sso_token", "game_id", "cdkey"}));
    EXPECT_EQ(post.Field("sso_token"), token);
    EXPECT_EQ(post.Field("game_id"), "game-9");
    EXPECT_EQ(post.Field("cdkey"), "CODE-1");

    // An error status gives no text at all, not the Base64 of an empty body.
    auto broken = redeem(secureReports.Url("/cdkey-broken"));
    EXPECT_FALSE(broken.ok);
    EXPECT_FALSE(broken.text);
    EXPECT_TRUE(logs.Contains("Send CDKey Error: "));

    // A plain address would carry the token in the clear: refused at once.
    const size_t posts = secureReports.Posts().size() + storage.Posts().size();
    auto plain = redeem(storage.Url("/cdkey"));
    EXPECT_FALSE(plain.ok);
    EXPECT_FALSE(plain.text);
    // The refusal names the scheme that was found.
    EXPECT_TRUE(logs.Contains("'http'"));
    // Summed over both servers, so the refused code was posted to neither.
    EXPECT_EQ(secureReports.Posts().size() + storage.Posts().size(), posts);
    // Covers all three attempts: the accepted one, the server error and the refused address.
    ExpectNoneLogged({token});
}

TEST_F(KivoStorageServiceTest, GenericPostsSendTheMapsFieldsAndAnswerBase64) {
    storage.ServePost("/post", HttpPostRoute{.body = "{\"r\":\"\xC3\xA9\"}"});
    struct Heard {
        bool called = false;
        bool ok = false;
        std::optional<std::string> text;
    };
    // Fields are optional, so a post without a map can be told from one with fields.
    auto post = [&](std::optional<std::map<std::string, std::string>> fields, const std::string& path) {
        Heard heard;
        service->UtilWebRequestPost(storage.Url(path), std::move(fields),
                                    [&](bool ok, std::optional<std::string> t) {
                                        heard = {true, ok, std::move(t)};
                                    });
        EXPECT_TRUE(PumpUntil([&] { return heard.called; }));
        return heard;
    };
    // The map sorts its keys, so b, a, c is sent as a, b, c. The empty value of c still makes a
    // field, and the "&" in a must be encoded to arrive whole.
    auto full = post(std::map<std::string, std::string>{{"b", "2"}, {"a", "1 & 1"}, {"c", ""}}, "/post");
    ASSERT_TRUE(full.ok);
    EXPECT_EQ(full.text, FrameWork::Util::ToBase64String("{\"r\":\"\xC3\xA9\"}"));
    EXPECT_EQ(LastPost(storage).Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(LastPost(storage).Field("a"), "1 & 1");

    // Without a map the post is still sent, with no fields in it.
    auto empty = post(std::nullopt, "/post");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(LastPost(storage).parts.empty());

    auto failed = post(std::nullopt, "/unrouted");
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.text);
    EXPECT_TRUE(logs.Contains("UtilWebPost Error: "));

    EXPECT_EQ(KivoStorageService::GetMd5Hash(std::string()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(KivoStorageService::GetMd5Hash(std::string("\xC3\xA9")), Md5("\xC3\xA9"));
    // Empty text has a hash of its own, but absent text gives no hash.
    EXPECT_EQ(KivoStorageService::GetMd5Hash(std::nullopt), std::nullopt);
}

TEST(KivoWebSettingsTest, KeysDefaultEmptyAndTheSampleNamesOnlyKnownOnes) {
    const FrameWork::ServiceSettings defaults;
    // An address left empty makes the calls that need it fail, so nothing is contacted until a
    // deployment fills in its settings.
    for (const char* key :
         {"storage.baseUrl.snd", "storage.baseUrl.tw", "storage.baseUrl.sg", "storage.baseUrl.eu",
          "storage.signingKey", "reports.complaintBaseUrl", "reports.scoreBaseUrl"})
        EXPECT_EQ(defaults.Get(key), "") << key;
    // 256 shifted left by 20 is 268435456 bytes, or 256 MiB.
    EXPECT_EQ(defaults.Get("storage.gunzipCapBytes"), std::to_string(256u << 20));
    const auto sample =
        FrameWork::ServiceSettings::FromFile(LUMARA_SOURCE_DIR "/sample/builtin/ServiceSettings.asset");
    // A misspelt key in the sample would be listed here.
    EXPECT_TRUE(sample.UnknownKeys().empty());
    // The sample's addresses are placeholders that resolve nowhere.
    for (const char* key : {"storage.baseUrl.snd", "storage.baseUrl.eu", "reports.scoreBaseUrl"})
        EXPECT_NE(sample.Get(key).find(".invalid"), std::string::npos) << key;
}

TEST(KivoGunzipTest, WholeStreamsInflateAndEveryDamageFails) {
    const std::string a = LoopbackHttpServer::RandomBody(10000, 1);
    const std::string b(9000, 'b');
    const std::string good = Gzip(a);
    struct Case {
        std::string name;
        std::string input;
        uint64_t cap;
        std::optional<std::string> out;
    };
    // Inverts one byte in the middle, far behind the gzip header, so the damage lies in the data
    // and the stream still looks like gzip at its start.
    std::string flipped = good;
    flipped[flipped.size() / 2] = static_cast<char>(~flipped[flipped.size() / 2]);
    // Joined members inflate to their joined contents, here 10000 and 9000 bytes. The cap may be
    // met but not passed: 10000 is enough and 9999 is not. Cutting 3 bytes leaves the data whole
    // but breaks the eight-byte trailer, which must count as damage, as must bytes after the last
    // member.
    const Case cases[] = {
        {"one member", good, 1 << 20, a},
        {"two members", good + Gzip(b), 1 << 20, a + b},
        {"empty content", Gzip(""), 1 << 20, ""},
        {"cap met exactly", good, a.size(), a},
        {"cap one short", good, a.size() - 1, std::nullopt},
        {"nothing", "", 1 << 20, std::nullopt},
        {"truncated", good.substr(0, good.size() - 3), 1 << 20, std::nullopt},
        {"damaged", flipped, 1 << 20, std::nullopt},
        {"trailing bytes", good + "xyz", 1 << 20, std::nullopt},
        {"not gzip", "plain text, no header", 1 << 20, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out, error;
        const bool ok = KivoGunzip::Inflate(c.input, c.cap, out, error);
        // Stops on a mismatch, so c.out is dereferenced below only when it holds a value. A
        // failure must also explain itself in error.
        ASSERT_EQ(ok, c.out.has_value()) << error;
        if (ok)
            EXPECT_EQ(out, *c.out);
        else
            EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace publishertest
