/*
 * Exercises a project in memory and on disk: versions are sealed with `push`, listed with
 * `historia`, restored with `checkout` and written with `guardar`. `with_note` and `with_clip`
 * build small scores, `seal` pushes one and hands back its key, and `keys` and `historia_messages`
 * reduce a walk to something easy to compare. Objects are stored under the hash of their bytes, so
 * the tests count `objetos` and `audio` to tell what was really added. The `Guardar` tests work in
 * a folder of their own and compare files byte by byte.
 */
#include "korin_proyecto/proyecto.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "plat/binform.hpp"

namespace {

using namespace korin_core;
using namespace korin_proyecto;
namespace fs = std::filesystem;

// Equal pitches give equal scores and so the same object key. The tests use a new pitch as an edit
// and an earlier one as a return to an old state.
Score with_note(int pitch) {
  Score s;
  Track t{.name = "melodía"};
  t.add(ScoreNote::make(Pitch{static_cast<std::uint8_t>(pitch)}, 0.f, 1.f, 100));
  s.add_track(t);
  return s;
}

// The working score must differ from the one at the head, otherwise `push` returns nothing and the
// test is marked as failed. The zero key returned then only lets the test run on.
Key seal(Proyecto& p, std::uint64_t when = 1'700'000'000) {
  const auto key = p.push("korin", "Versión", when);
  EXPECT_TRUE(key);
  return key.value_or(Key{});
}

std::vector<Key> keys(const Proyecto& p) {
  std::vector<Key> out;
  for (const auto& [k, c] : p.historia())
    out.push_back(k);
  return out;
}

TEST(Proyecto, FirstPushStoresScoreAndRootCommit) {
  Proyecto p = Proyecto::nuevo("demo", with_note(60));
  EXPECT_TRUE(p.historia().empty());
  EXPECT_EQ(p.num_versiones(), 0u);

  const Key k = seal(p, 42);
  EXPECT_EQ(p.head, k);
  // One object for the score and one for the commit that names it.
  EXPECT_EQ(p.objetos.size(), 2u);
  const auto c = p.commit(k);
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->parents.empty());
  EXPECT_EQ(c->author, "korin");
  EXPECT_EQ(c->timestamp, 42u);
  // The store holds the encoded score itself, with no wrapper, so its key can be computed from the
  // score alone.
  EXPECT_EQ(p.objetos.at(c->score), *encode(with_note(60)));
  EXPECT_EQ(p.score_de(*c), with_note(60));

  // Nothing changed: no new version.
  EXPECT_EQ(p.push("korin", "otra", 43), std::nullopt);
  // The refused push had another message and time, but only the score's key is compared with the
  // head's. It did put the score again, under a key already taken, so the store did not grow.
  EXPECT_EQ(p.num_versiones(), 1u);
  EXPECT_EQ(p.objetos.size(), 2u);
}

TEST(Proyecto, PushAfterAnEditChainsOnTheHead) {
  Proyecto p = Proyecto::nuevo("demo", with_note(60));
  const Key first = seal(p);
  p.set_score(with_note(62));
  const Key second = seal(p);
  EXPECT_EQ(p.commit(second)->parents, std::vector<Key>{first});
  EXPECT_EQ(keys(p), (std::vector<Key>{first, second}));

  // Back to the first state: a new commit, but its score object is already stored.
  p.set_score(with_note(60));
  const std::size_t before = p.objetos.size();
  const Key third = seal(p);
  // Only the commit is new. It differs from the first one, despite the same author, message and
  // time, because it has a parent.
  EXPECT_EQ(p.objetos.size(), before + 1);
  EXPECT_EQ(p.commit(third)->score, p.commit(first)->score);
  EXPECT_EQ(p.num_versiones(), 3u);
}

TEST(Proyecto, CheckoutThenPushBranches) {
  Proyecto p = Proyecto::nuevo("demo", with_note(60));
  const Key v1 = seal(p);
  p.set_score(with_note(61));
  const Key v2 = seal(p);
  p.set_score(with_note(62));
  const Key v3 = seal(p);

  // Moves both the working score and the head, so the next push takes v1 as its parent and not v3.
  ASSERT_TRUE(p.checkout(v1));
  EXPECT_EQ(p.trabajo, with_note(60));
  EXPECT_EQ(p.head, v1);
  // Sealing right after a restore: the restored score encodes to the bytes it came from.
  EXPECT_EQ(p.push("korin", "x", 0), std::nullopt);

  p.set_score(with_note(63));
  const Key v4 = seal(p);
  // The walk goes from the head to its parents, and v4 names v1. The versions v2 and v3 are off
  // that line and are not listed.
  EXPECT_EQ(keys(p), (std::vector<Key>{v1, v4}));
  // Four scores and four commits; the version after the restored one is still stored.
  EXPECT_EQ(p.objetos.size(), 8u);
  // `push` and `checkout` remove nothing from the store, which is why v2 and v3 can still be read
  // by key.
  for (const Key& k : {v1, v2, v3, v4})
    EXPECT_TRUE(p.commit(k)) << format::cable::to_hex(k);

  // Any stored commit can be restored, also one off the current line.
  ASSERT_TRUE(p.checkout(v2));
  EXPECT_EQ(p.trabajo, with_note(61));
}

// `checkout` reads the commit and then its score, and assigns the working score and the head after
// both have succeeded. The unsealed pitch 70 would be lost if either were assigned earlier.
TEST(Proyecto, CheckoutOfAnythingButAReadableVersionChangesNothing) {
  Proyecto p = Proyecto::nuevo("demo", with_note(60));
  const Key v1 = seal(p);
  p.set_score(with_note(70));
  const Key empty_score = p.put_bytes(*encode(Score{}));  // 9 bytes: not a commit
  const Key orphan = p.put_bytes(*encode(Commit{.score = Key{}, .author = "x"}));  // no score
  Key missing{};
  missing.fill(7);
  // The three keys stop at different steps: the first is not in the store, the second has 9 bytes
  // where a commit needs 32 for its score key alone, and the third decodes but names a score that
  // is not stored.
  for (const Key& k : {missing, empty_score, orphan}) {
    EXPECT_FALSE(p.checkout(k));
    EXPECT_EQ(p.head, v1);
    EXPECT_EQ(p.trabajo, with_note(70));
  }
}

TEST(Proyecto, PutBytesKeepsTheFirstBytes) {
  Proyecto p = Proyecto::nuevo("x", {});
  const Key k = p.put_bytes({1, 2, 3});
  EXPECT_EQ(k, format::cable::hash(Bytes{1, 2, 3}));
  p.objetos[k] = {9};  // pretend the store held other bytes under the key
  // `put_bytes` inserts only when the key is free, so bytes already there are neither replaced nor
  // compared.
  EXPECT_EQ(p.put_bytes({1, 2, 3}), k);
  EXPECT_EQ(p.objetos.at(k), Bytes{9});
}

TEST(Proyecto, HistoriaWalksMergesOnceAndSkipsUnreadableVersions) {
  Proyecto p = Proyecto::nuevo("x", {});
  // The commits name no stored score. That does not matter here, as `historia` decodes commits and
  // never looks up their scores.
  auto put = [&](std::vector<Key> parents, std::string msg) {
    return p.put_bytes(*encode(Commit{.parents = std::move(parents), .message = std::move(msg)}));
  };
  Key gone{};
  gone.fill(0xEE);
  const Key a = put({gone}, "a");  // its parent is not in the store
  const Key b = put({a}, "b");
  const Key c = put({a}, "c");
  // A diamond: d has parents b and c, which share a. From d the walk goes down through b to a,
  // emits a and b, then finds a already seen when it comes from c, and emits c and d. Without the
  // table of seen keys a would be listed twice.
  const Key d = put({b, c}, "d");
  p.head = d;
  EXPECT_EQ(keys(p), (std::vector<Key>{a, b, c, d}));
  EXPECT_EQ(p.historia().back().second.message, "d");
}

TEST(Proyecto, HistoriaWalksAHeadWithManyMissingParents) {
  // More keys met than the store holds objects: the walk's table of seen keys has to grow.
  Proyecto p = Proyecto::nuevo("x", {});
  std::vector<Key> parents;
  // The store holds two objects, so the table starts at 16 slots. It is kept at most half full:
  // the ninth key makes it 64 slots and the 33rd makes it 256. The walk meets 42 distinct keys
  // here, the head, 40 missing ones and the root, so both steps are taken.
  for (std::uint8_t i = 0; i < 40; ++i) {
    Key missing{};
    missing.fill(i);
    parents.push_back(missing);
    parents.push_back(missing);  // each named twice, walked once
  }
  const Key root = p.put_bytes(*encode(Commit{.message = "root"}));
  parents.push_back(root);
  const Key head = p.put_bytes(*encode(Commit{.parents = parents, .message = "head"}));
  p.head = head;
  EXPECT_EQ(keys(p), (std::vector<Key>{root, head}));
}

// Messages name the versions where a key would not do: some cases below put other bytes under the
// same key.
std::vector<std::string> historia_messages(const Proyecto& p) {
  std::vector<std::string> out;
  for (const auto& [k, c] : p.historia())
    out.push_back(c.message);
  return out;
}

// `historia` keeps its last walk together with the bytes it read under each key, and uses it again
// only while the head and those bytes are unchanged. Each case changes one of these, or nothing.
TEST(Proyecto, HistoriaFollowsEveryChangeAfterAnEarlierWalk) {
  // gone ← a ← b (head), "gone" not stored; each case walks once, changes the project, walks
  // again, and must see the change however the last walk is kept.
  struct Case {
    const char* what;
    std::function<void(Proyecto&, const Key& a, const Key& b, const Bytes& gone_bytes)> change;
    std::vector<std::string> messages;
  };
  const Commit gone_commit{.message = "gone"};
  const Bytes gone_bytes = *encode(gone_commit);
  // The key is the hash of bytes that are not stored yet, so a can name its parent now and one
  // case can supply it later. The walk has to remember the key as missing to notice when it
  // appears.
  const Key gone = format::cable::hash(gone_bytes);
  const std::vector<Case> cases = {
      {"nothing", [](Proyecto&, const Key&, const Key&, const Bytes&) {}, {"a", "b"}},
      {"a new head on top",
       [](Proyecto& p, const Key&, const Key& b, const Bytes&) {
         p.head = p.put_bytes(*encode(Commit{.parents = {b}, .message = "c"}));
       },
       {"a", "b", "c"}},
      {"the head moved back",
       [](Proyecto& p, const Key& a, const Key&, const Bytes&) { p.head = a; },
       {"a"}},
      {"the missing parent stored at last",
       [](Proyecto& p, const Key&, const Key&, const Bytes& bytes) { p.put_bytes(bytes); },
       {"gone", "a", "b"}},
      {"a listed version's bytes replaced in the store",
       [](Proyecto& p, const Key& a, const Key&, const Bytes&) {
         // Written past `put_bytes`, so the key no longer matches its content. A kept walk that
         // compared keys alone would still list the old message. The new commit has no parents, so
         // the list begins with it.
         p.objetos[a] = *encode(Commit{.message = "otra"});
       },
       {"otra", "b"}},
      {"a listed version's bytes made unreadable",
       [](Proyecto& p, const Key& a, const Key&, const Bytes&) { p.objetos[a] = {9}; },
       {"b"}},
      {"a listed version removed from the store",
       [](Proyecto& p, const Key& a, const Key&, const Bytes&) { p.objetos.erase(a); },
       {"b"}},
      {"no head any more", [](Proyecto& p, const Key&, const Key&, const Bytes&) { p.head.reset(); },
       {}},
  };
  for (const Case& c : cases) {
    Proyecto p = Proyecto::nuevo("x", {});
    const Key a = p.put_bytes(*encode(Commit{.parents = {gone}, .message = "a"}));
    const Key b = p.put_bytes(*encode(Commit{.parents = {a}, .message = "b"}));
    p.head = b;
    // This call fills the kept walk; without it the change below would be met by a first walk and
    // prove nothing.
    EXPECT_EQ(historia_messages(p), (std::vector<std::string>{"a", "b"})) << c.what;
    const Proyecto before = p;  // shares the walk
    c.change(p, a, b, gone_bytes);
    // The first call has to walk again when the change matters, and the second is answered from
    // what that walk left behind, so both paths are compared with the same list.
    EXPECT_EQ(historia_messages(p), c.messages) << c.what;
    EXPECT_EQ(historia_messages(p), c.messages) << c.what << ", walked again";
    // A new walk is stored in a fresh object and does not alter the earlier one, so the copy still
    // sees its own two versions.
    EXPECT_EQ(historia_messages(before), (std::vector<std::string>{"a", "b"}))
        << c.what << ": a copy made before keeps its own history";
  }
}

// Parents are emitted first, so all 100,000 frames are on the stack before the root comes out; as
// nested calls they could exhaust the thread's stack. No scores are stored here, so the walk's
// guess of 50,001 commits is too low and both its stack and its table of seen keys have to grow.
TEST(Proyecto, HistoriaOfALongChainNeedsNoRecursion) {
  Proyecto p = Proyecto::nuevo("x", {});
  Key prev{};
  constexpr int kLength = 100'000;
  for (int i = 0; i < kLength; ++i) {
    std::vector<Key> parents;
    if (i > 0) parents.push_back(prev);
    prev = p.put_bytes(*encode(Commit{.parents = parents, .timestamp = std::uint64_t(i)}));
  }
  p.head = prev;
  const auto h = p.historia();
  ASSERT_EQ(h.size(), std::size_t{kLength});
  EXPECT_EQ(h.front().second.timestamp, 0u);
  EXPECT_EQ(h.back().first, prev);
}

// The clip has no hash yet. It gets one in `absorber`, which `push` runs on the working score and
// `guardar` on a copy.
Score with_clip(Samples samples, std::uint32_t rate = 16000) {
  Score s;
  s.add_track(Track{.name = "voz",
                    .view = TrackView::Onda,
                    .audio = AudioClip{.sample_rate = rate, .samples = std::move(samples)}});
  return s;
}

TEST(Proyecto, AudioIsStoredOnceAndRefilledOnCheckout) {
  const Samples take = {0.25f, -0.5f, 1.f};
  Score s = with_clip(take);
  s.add_track(s.tracks[0]);  // the same recording twice
  Proyecto p = Proyecto::nuevo("x", s);
  const Key v1 = seal(p);
  const std::string hash = AudioClip{.sample_rate = 16000, .samples = take}.content_hash();
  // Both tracks hash to the same text, and the audio map keeps one blob for each hash.
  ASSERT_EQ(p.audio.size(), 1u);
  EXPECT_EQ(p.audio.at(hash), (AudioBlob{16000, take}));
  EXPECT_EQ(p.trabajo.tracks[0].audio->hash, hash);
  EXPECT_EQ(p.trabajo.tracks[1].audio->hash, hash);

  // A second version sharing the recording adds no blob.
  p.trabajo.tracks[0].name = "voz 2";
  // Renaming a track changes the score's bytes but not the recording's hash, so this adds a
  // version and no audio.
  seal(p);
  EXPECT_EQ(p.audio.size(), 1u);

  // Replacing the samples alone makes a new version.
  p.trabajo.tracks[0].audio->samples = Samples{0.5f};
  // The clip still carries the hash of the old samples. `absorber` computes it anew for a clip
  // that has samples; if it trusted the old one, the score's bytes would not change and the push
  // would be refused.
  seal(p);
  EXPECT_EQ(p.audio.size(), 2u);
  EXPECT_EQ(p.num_versiones(), 3u);

  // The stored score has hashes but no samples. `score_de` decodes it and fills both clips from
  // the audio map before it becomes the working score.
  ASSERT_TRUE(p.checkout(v1));
  EXPECT_EQ(p.trabajo.tracks[0].audio->samples, take);
  EXPECT_EQ(p.trabajo.tracks[1].audio->samples, take);
  // The restored samples hash to the same text as before, so the score encodes to the head's own
  // bytes and there is nothing to seal.
  EXPECT_EQ(p.push("korin", "x", 0), std::nullopt);
}

// An empty clip may be one whose samples are still to be filled in. Stamping it would replace the
// hash that tells where they are.
TEST(Proyecto, ClipsWithoutSamplesAreNeitherStampedNorAbsorbed) {
  Score s = with_clip({});
  Proyecto p = Proyecto::nuevo("x", s);
  seal(p);
  EXPECT_TRUE(p.audio.empty());
  EXPECT_EQ(p.trabajo.tracks[0].audio->hash, std::nullopt);

  // An empty clip naming a stored hash is refilled; one naming an unknown hash stays empty.
  AudioMap audio = {{"h", AudioBlob{8000, Samples{0.1f}}}};
  Score named = with_clip({});
  named.tracks[0].audio->hash = "h";
  named.add_track(named.tracks[0]);
  named.tracks[1].audio->hash = "otro";
  rehidratar_con(audio, named);
  EXPECT_EQ(named.tracks[0].audio->samples, Samples{0.1f});
  // The rate comes from the blob together with the samples, replacing the clip's own 16000:
  // samples played at another rate would change in pitch and length.
  EXPECT_EQ(named.tracks[0].audio->sample_rate, 8000u);
  EXPECT_TRUE(named.tracks[1].audio->samples.empty());
}

// Compares the keys with an independent BLAKE3 tool, over two scores and two commits. It needs
// `b3sum` on the path; without it no line is read and the test fails.
TEST(Proyecto, ObjectKeysAgreeWithB3sum) {
  Proyecto p = Proyecto::nuevo("x", with_clip({0.5f}));
  seal(p);
  p.set_score(with_note(64));
  seal(p);
  char dir[] = "/tmp/korin_proyecto_b3_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  for (const auto& [key, bytes] : p.objetos) {
    const fs::path file = fs::path(dir) / "obj";
    // The stream is a temporary and closes at the end of the statement, so the bytes are on file
    // before the command below opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    FILE* out = popen(("b3sum --no-names " + file.string()).c_str(), "r");
    ASSERT_NE(out, nullptr);
    // Room for 64 hex digits, the line break and the final zero.
    char line[80] = {};
    ASSERT_NE(fgets(line, sizeof line, out), nullptr);
    pclose(out);
    EXPECT_EQ(std::string(line, 64), format::cable::to_hex(key));
  }
  fs::remove_all(dir);
}

// Each test gets its own object and so its own folder, which lets the tests use the same file
// names and run side by side.
class Guardar : public testing::Test {
 protected:
  void SetUp() override {
    // `mkdtemp` writes the chosen name over the X's, so this must be an array that can be changed
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/korin_proyecto_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Reads raw characters, white space included. A missing file gives empty bytes and no error.
  static Bytes read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
};

TEST_F(Guardar, WritesTheWholeProjectAndNoTemporary) {
  Proyecto p = Proyecto::nuevo("Canción", with_note(60));
  const Key v1 = seal(p);
  p.set_score(with_clip({0.5f, 0.25f}, 44100));  // not yet pushed
  const Proyecto before = p;

  const fs::path target = dir_ / "p.korinproj";
  ASSERT_TRUE(p.guardar(target));
  EXPECT_FALSE(fs::exists(dir_ / "p.korinproj.tmp"));
  // The project itself is untouched: the clip is stamped only in the file.
  EXPECT_EQ(p.trabajo, before.trabajo);
  EXPECT_EQ(p.audio, before.audio);
  EXPECT_EQ(p.trabajo.tracks[0].audio->hash, std::nullopt);

  const Bytes file = read(target);
  // The reader moves forward through the file, so the checks below have to stay in the order in
  // which the fields are written.
  plat::binform::Reader r(file);
  EXPECT_EQ(r.text(), "Canción");
  // One score and one commit: the clip was set after the push and is found only in the working
  // score.
  ASSERT_EQ(r.count(), 2u);
  Key last{};
  for (int i = 0; i < 2; ++i) {
    const Key k = r.fixed<32>();
    EXPECT_LT(last, k);  // ascending keys
    last = k;
    EXPECT_EQ(r.bytes(), p.objetos.at(k));
  }
  ASSERT_TRUE(r.tag());
  EXPECT_EQ(r.fixed<32>(), v1);
  // `guardar` stamps a copy, so the expected bytes are built in the same way, by running
  // `absorber` on a copy of the working score.
  Score stamped = p.trabajo;
  AudioMap audio;
  absorber(stamped, audio);
  EXPECT_EQ(r.bytes(), *encode(stamped));
  ASSERT_EQ(r.count(), 1u);
  EXPECT_EQ(r.text(), *stamped.tracks[0].audio->hash);
  EXPECT_EQ(r.u32(), 44100u);
  EXPECT_EQ(r.list<float>([](plat::binform::Reader& r) { return r.f32(); }),
            (std::vector<float>{0.5f, 0.25f}));
  EXPECT_TRUE(r.ok());
  // Nothing may follow the last blob.
  EXPECT_EQ(r.remaining(), 0u);

  // Saving again replaces the file.
  p.nombre = "otro";
  ASSERT_TRUE(p.guardar(target));
  EXPECT_NE(read(target), file);
}

// Leaving a project unchanged keeps its file as it is; a file that no longer holds the project
// (changed by someone else) or a changed project is written again.
TEST_F(Guardar, AnUnchangedProjectKeepsItsFile) {
  // The 65,536 samples take 262,144 bytes, nearly the whole file, so its middle byte is certain to
  // belong to a sample.
  Proyecto p = Proyecto::nuevo("Canción", with_clip(std::vector<float>(1 << 16, 0.25f)));
  const fs::path target = dir_ / "p.korinproj";
  ASSERT_TRUE(p.guardar(target));
  const Bytes file = read(target);
  // Saving writes a temporary and renames it over the target, which gives the name a new inode.
  // The same inode after a save therefore shows that the file was left alone, which equal bytes
  // would not.
  const auto inode = [&] {
    struct stat st{};
    EXPECT_EQ(::stat(target.c_str(), &st), 0);
    return st.st_ino;
  };
  const auto first = inode();

  ASSERT_TRUE(p.guardar(target));
  EXPECT_EQ(inode(), first);
  EXPECT_EQ(read(target), file);

  Bytes tampered = file;
  tampered[tampered.size() / 2] ^= 1;  // a sample's bit, the size unchanged
  std::ofstream(target, std::ios::binary)
      .write(reinterpret_cast<const char*>(tampered.data()),
             static_cast<std::streamsize>(tampered.size()));
  // With the length unchanged, the difference can be found only by comparing the contents.
  ASSERT_TRUE(p.guardar(target));
  EXPECT_EQ(read(target), file);

  // The same number of samples with another value: again a change that the size of the audio does
  // not show.
  p.set_score(with_clip(std::vector<float>(1 << 16, 0.5f)));
  ASSERT_TRUE(p.guardar(target));
  EXPECT_NE(read(target), file);
  EXPECT_FALSE(fs::exists(dir_ / "p.korinproj.tmp"));
}

// A link planted at the temporary's name is not written through: the file it points at keeps its
// bytes, and the project file becomes a plain file holding the whole project.
TEST_F(Guardar, ALinkAtTheTemporaryIsNotWrittenThrough) {
  const Proyecto p = Proyecto::nuevo("Canción", with_note(60));
  const fs::path target = dir_ / "x.korinproj";
  const fs::path victim = dir_ / "victim";
  std::ofstream(victim) << "victim";
  const Bytes before = read(victim);
  fs::create_symlink(victim, dir_ / "x.korinproj.tmp");

  ASSERT_TRUE(p.guardar(target));
  EXPECT_EQ(read(victim), before);
  // `symlink_status` looks at the name itself. Plain `is_regular_file` would follow a link and
  // accept one that points to a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
  // Asked of the link itself too, so that a link left behind would be seen even if its target were
  // gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "x.korinproj.tmp")));
  ASSERT_TRUE(p.guardar(dir_ / "plain.korinproj"));
  // A save to a name with no link beside it gives the reference bytes, so the file above is
  // complete.
  EXPECT_EQ(read(target), read(dir_ / "plain.korinproj"));
}

TEST_F(Guardar, FailuresLeaveTheOldFileAndNoTemporary) {
  const fs::path target = dir_ / "p.korinproj";
  const fs::path temp = dir_ / "p.korinproj.tmp";
  std::ofstream(target) << "old";
  const Bytes old = read(target);

  // The working score is encoded before anything is written, so a bad track name ends the save
  // with the old file untouched.
  Proyecto bad_score = Proyecto::nuevo("x", {});
  bad_score.trabajo.add_track(Track{.name = "\xFF"});
  auto r = bad_score.guardar(target);
  ASSERT_FALSE(r);
  EXPECT_EQ(to_string(r.error()), "serialización: trabajo");

  // Here the score is fine and the project's own name is not, so the first encoding succeeds and
  // the second one, for the whole file, fails.
  Proyecto bad_name = Proyecto::nuevo("\xC3", {});
  r = bad_name.guardar(target);
  ASSERT_FALSE(r);
  EXPECT_EQ(to_string(r.error()), "serialización: disco");

  // A write that fails half way (the file size limit stands in for a full disk).
  Proyecto big = Proyecto::nuevo("x", with_clip(std::vector<float>(1 << 16, 0.5f)));
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Passing the limit raises SIGXFSZ, which by default ends the process. Once it is ignored, the
  // write itself fails with the error checked below.
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Far below the 262,144 bytes of samples, so the write cannot complete. Only the soft limit is
  // lowered, as the process may raise that one again.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  r = big.guardar(target);
  // The limit and the handler are put back before any check, so a failed ASSERT does not leave
  // them in force for the tests that follow.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            (ProyectoError{ProyectoError::Io{std::make_error_code(std::errc::file_too_large)}}));
  EXPECT_EQ(to_string(r.error()),
            "io: " + std::make_error_code(std::errc::file_too_large).message());

  EXPECT_EQ(read(target), old);
  // The part already written is removed on failure, not just left unrenamed.
  EXPECT_FALSE(fs::exists(temp));

  // A rename that fails: the target is a folder.
  const fs::path folder = dir_ / "q.korinproj";
  // The temporary can be written in full here, and the failure comes at the last step: a file
  // cannot be renamed over a folder.
  fs::create_directory(folder);
  r = Proyecto::nuevo("x", {}).guardar(folder);
  ASSERT_FALSE(r);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::exists(dir_ / "q.korinproj.tmp"));

  // No folder at all.
  EXPECT_FALSE(Proyecto::nuevo("x", {}).guardar(dir_ / "nope" / "p.korinproj"));
}

}  // namespace
