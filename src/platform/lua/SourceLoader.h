#pragma once
#include <optional>
#include <string>
#include <vector>

namespace luab {

// The replaceable reader of Lua sources. Constructing one makes it the
// bridge's loader; Dispose (or destruction) stops that and forgets its search
// paths. In bundle mode every read (the base script, DoFile, require) goes to
// ReadZipFile with the name exactly as given ("Main.lua", "Game/GameApp",
// "Game.UI.Login.LoginView"); otherwise names are looked up under the search
// paths.
class SourceLoader {
public:
    SourceLoader();
    virtual ~SourceLoader();
    SourceLoader(const SourceLoader&) = delete;
    SourceLoader& operator=(const SourceLoader&) = delete;

    // The bridge's loader, or null when none is installed.
    static SourceLoader* Current();

    virtual void Dispose();
    bool Disposed() const { return m_disposed; }

    void SetBundleMode(bool on) { m_bundleMode = on; }
    bool BundleMode() const { return m_bundleMode; }
    void AddSearchPath(const std::string& folder);
    const std::vector<std::string>& SearchPaths() const { return m_searchPaths; }

    // The bundle-mode hook; the base answers nothing.
    virtual std::optional<std::string> ReadZipFile(const std::string& fileName);
    // What the bridge calls for every read.
    std::optional<std::string> ReadFile(const std::string& fileName);

    // "Game.UI.Login" and "Game/UI/Login" -> "Game/UI/Login.lua"; "Main.lua"
    // stays. Empty for names that would leave the search folder.
    static std::string FileNameOf(const std::string& name);

private:
    bool m_bundleMode = false;
    bool m_disposed = false;
    std::vector<std::string> m_searchPaths;
};

}  // namespace luab
