/*
 * Exposes the content layer to Lua under the "FrameWork" module: enums, catalogue records, package
 * configuration, the catalogue singletons, resource loading and data tables. One entry point
 * creates the module and passes it to a registration function for each area. Members are bound
 * directly where their signature suits a script, and through small lambdas where an overload must
 * be chosen, a pointer copied or a callback guarded. The strings given here are the names scripts
 * use, so changing one breaks the scripts that call it.
 */
#include "content/ContentBindings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/AssetBundleCacheType.h"
#include "content/AssetBundleInfo.h"
#include "content/AssetBundleRouting.h"
#include "content/AssetBundleVersionControl.h"
#include "content/AssetBundleVersionInfo.h"
#include "content/AssetPackageConfig.h"
#include "content/AssetPackageItem.h"
#include "content/AssetPackagePath.h"
#include "content/CompressionType.h"
#include "content/LocalDataManager.h"
#include "content/ResManager.h"
#include "content/RountingType.h"
#include "content/Table.h"
#include "content/TableData.h"
#include "content/TableRecord.h"
#include "content/WaitForLoad.h"
#include "framework/BaseManager.h"
#include "platform/host/Asset.h"
#include "platform/host/AssetBundle.h"
#include "platform/lua/Callback.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "framework/ApplicationQuality.h"

namespace FrameWork {

namespace {

// Turns a pointer that may be null into an optional value: null gives an empty optional, anything
// else a full copy. The table bindings below use it so that a script holds its own data and not a
// pointer into a cell or table that may later be disposed or cleared.
template <class T>
std::optional<T> Copy(const T* value) {
    return value ? std::optional<T>(*value) : std::nullopt;
}

// Script-facing snapshots of the ordered tables (keyed Lua tables).
template <class K, class V>
std::optional<std::map<K, V>> Snapshot(const std::optional<OrderedDictionary<K, V>>& table) {
    // An absent table stays absent and does not turn into an empty one, so a script can tell the
    // two cases apart.
    if (!table) return std::nullopt;
    // std::map sorts by key, so the insertion order of the ordered dictionary is not carried over;
    // keys added as 3, 1, 2 are walked here as 1, 2, 3. The copy is also detached: adding or
    // removing entries in it does not touch the source table.
    std::map<K, V> out;
    for (const auto& slot : *table) out.emplace(slot.key, slot.value);
    return out;
}

// Each enumerator is listed by hand, so one added to the C++ enum stays unknown to scripts by name
// until it gets a line here.
void RegisterEnums(luab::Module& fw) {
    fw.Enum<RountingType>("RountingType")
        .Value("Local", RountingType::Local)
        .Value("Update", RountingType::Update)
        .Value("Web", RountingType::Web);
    fw.Enum<CompressionType>("CompressionType")
        .Value("Internal", CompressionType::Internal)
        .Value("Compression", CompressionType::Compression);
    fw.Enum<AssetBundleCacheType>("AssetBundleCacheType")
        .Value("NONE", AssetBundleCacheType::NONE)
        .Value("RESIDENT", AssetBundleCacheType::RESIDENT)
        .Value("TEMP", AssetBundleCacheType::TEMP)
        .Value("Inside", AssetBundleCacheType::Inside);
    // The asset types a typed load asks for.
    fw.Enum<host::AssetKind>("AssetKind")
        .Value("Any", host::AssetKind::Any)
        .Value("Text", host::AssetKind::Text)
        .Value("Data", host::AssetKind::Data)
        .Value("Template", host::AssetKind::Template)
        .Value("Texture", host::AssetKind::Texture)
        .Value("Shader", host::AssetKind::Shader)
        .Value("Material", host::AssetKind::Material)
        .Value("Mesh", host::AssetKind::Mesh)
        .Value("Font", host::AssetKind::Font);
}

// Where a property is given the same member name twice, the first is its getter and the second its
// setter, both overloads of one function. Methods with several signatures are registered
// repeatedly under one script name, with Overload picking the C++ signature for each entry.
void RegisterVersionInfo(luab::Module& fw) {
    using luab::Overload;
    using V = AssetBundleVersionInfo;
    using Info = std::shared_ptr<AssetBundleInfo>;
    // Scripts create the object through make_shared, so it is owned by shared pointer from the
    // start. The package path may be left out, in which case an empty string is passed to the
    // constructor.
    fw.Class<V>("AssetBundleVersionInfo")
        .Constructor([](std::string packagePath) { return std::make_shared<V>(std::move(packagePath)); },
                     luab::WithDefaults(std::string()))
        .StaticVariable("SerializeProtoNames", &V::SerializeProtoNames)
        .Property("m_PackVersion", &V::m_PackVersion)
        .Property("m_PathVersion", &V::m_PathVersion)
        .Property("PackageVersion", &V::PackageVersion)
        .Property("filecount", &V::filecount)
        .Property("nTargetPlatform", &V::nTargetPlatform)
        .Property("apkbuildType", &V::apkbuildType)
        .Property("PackagePathName", &V::PackagePathName)
        .Property("SerializeVersionCode", &V::SerializeVersionCode, &V::SerializeVersionCode)
        .Property("DeserializeVersionCode", &V::DeserializeVersionCode)
        .Property("VersionFileRelativePath", &V::VersionFileRelativePath, &V::VersionFileRelativePath)
        .Property("NewVersionFileRelativePath", &V::NewVersionFileRelativePath,
                  &V::NewVersionFileRelativePath)
        .StaticMethod("ConvertPath", &V::ConvertPath)
        .StaticMethod("GenerateVersionDataFileName", &V::GenerateVersionDataFileName)
        .StaticMethod("GetSerializeProtoDisplayName", &V::GetSerializeProtoDisplayName)
        .Method("Deserialize", &V::Deserialize)
        .Method("DeserializeNew", Overload<bool(std::string_view)>(&V::DeserializeNew))
        .Method("DeserializeNew", Overload<bool(std::string, bool)>(&V::DeserializeNew))
        .Method("SerializeVersionNew", &V::SerializeVersionNew)
        .Method("SerializeNew", Overload<bool(std::string, bool)>(&V::SerializeNew))
        .Method("SerializeNew",
                [](V& self, std::function<std::string(std::string)> pathFunc) {
                    // An empty function is refused before serialising starts; otherwise the first
                    // name to be converted would raise std::bad_function_call from inside
                    // SerializeNew, possibly with the work half done.
                    if (!pathFunc) throw std::invalid_argument("SerializeNew needs a path function");
                    return self.SerializeNew([&pathFunc](const std::string& name) { return pathFunc(name); });
                })
        .Method("Infos",
                [](const V& self) {
                    // Builds a new map on every call, and an empty one when no dictionary is
                    // present, so scripts can iterate the result without a check. The map is a
                    // copy but its values are shared pointers: removing an entry from it leaves
                    // the catalogue as it was, while changing a field of a record changes the
                    // record the catalogue holds.
                    std::map<std::string, Info> out;
                    if (self.Infos())
                        for (const auto& slot : *self.Infos()) out.emplace(slot.key, slot.value);
                    return out;
                })
        .Method("InfoList", &V::InfoList)
        .Method("GetABInfoWithIndex", &V::GetABInfoWithIndex)
        .Method("GetAssetInfo", &V::GetAssetInfo)
        .Method("AddAssetInfo", &V::AddAssetInfo)
        .Method("RemoveAssetInfo", Overload<void(std::string_view)>(&V::RemoveAssetInfo))
        .Method("RemoveAssetInfo",
                Overload<void(std::string_view, std::string_view, uint32_t)>(&V::RemoveAssetInfo))
        .Method("RemoveAllAssetInfo", &V::RemoveAllAssetInfo)
        .Method("SetAssetBundleInfoRouting", &V::SetAssetBundleInfoRouting)
        .Method("ChcekAssetInfo", &V::ChcekAssetInfo)
        .Method("CheckResourceCorrect", &V::CheckResourceCorrect)
        .Property("TotalFileSize", &V::TotalFileSize)
        .Method("GetSerializeProtoName", &V::GetSerializeProtoName)
        .Method("GetDeserializeProtoName", &V::GetDeserializeProtoName)
        .Method("DeserializedSuccessed", &V::DeserializedSuccessed)
        .Method("IsMatchedDeserializeVersionCode", &V::IsMatchedDeserializeVersionCode)
        .Method("ToString", &V::ToString);
}

void RegisterRecords(luab::Module& fw) {
    using luab::Overload;
    using I = AssetBundleInfo;
    using Q = ApplicationQuality;
    // The record's fields are bound as plain properties, so a script writes them directly and no
    // method of the class runs on assignment. CacheType has two forms: with a quality alone it
    // answers the cache type, and with a quality and a type it answers a bool. SetCacheType is
    // bound through its form that takes the raw uint32_t and also returns one, so scripts work
    // with the number there and not with the enum.
    fw.Class<I>("AssetBundleInfo")
        .Constructor<>()
        .Property("assetBundleName", &I::assetBundleName)
        .Property("size", &I::size)
        .Property("md5key", &I::md5key)
        .Property("Rounting", &I::Rounting)
        .Property("compressionType", &I::compressionType)
        .Property("acheTypeValue", &I::acheTypeValue)
        .Property("PackageVersion", &I::PackageVersion)
        .Property("PackageId", &I::PackageId)
        .Property("DependsAssetBundles", &I::DependsAssetBundles)
        .Method("CacheType", Overload<AssetBundleCacheType(Q) const>(&I::CacheType))
        .Method("CacheType", Overload<bool(Q, AssetBundleCacheType) const>(&I::CacheType))
        .Method("SetCacheType", Overload<uint32_t(Q, uint32_t)>(&I::SetCacheType))
        .Method("AssetBundlePath", &I::AssetBundlePath)
        .Method("CurrentFileSize", &I::CurrentFileSize)
        .Method("CheckInPath", &I::CheckInPath)
        .Method("IsExist", &I::IsExist)
        .Method("VerifyIntegrity", &I::VerifyIntegrity)
        .Method("ToString", &I::ToString);
    // Registered from here and not from the entry point, after the record class that its methods
    // accept and return.
    RegisterVersionInfo(fw);
}

void RegisterPackages(luab::Module& fw) {
    using P = AssetPackagePath;
    // NewVersionDataPath is wrapped in a lambda whose return type is deduced as std::string. The
    // script therefore gets a copy, where binding the method directly would expose a reference to
    // the string cached inside the entry. The call takes a non-const object because the first use
    // fills that cache.
    fw.Class<P>("AssetPackagePath")
        .Constructor<>()
        .Property("DataPath", &P::DataPath)
        .Property("MapBundlePath", &P::MapBundlePath)
        .Property("MapAssetPath", &P::MapAssetPath)
        .Property("VersionDataPath", &P::VersionDataPath)
        .Property("PackageVersion", &P::PackageVersion)
        .Property("Builtin", &P::Builtin)
        .Property("IgnoreMapping", &P::IgnoreMapping)
        .Method("IsMainPackage", &P::IsMainPackage)
        .Method("NewVersionDataPath", [](P& self) { return self.NewVersionDataPath(); })
        .StaticMethod("TrimPackageFilePath", &P::TrimPackageFilePath)
        .Method("SetPackagePath", &P::SetPackagePath)
        .Method("SetPackageVersion", &P::SetPackageVersion);

    using It = AssetPackageItem;
    // The package id defaults to 0 when a script gives none. MainPackagePath is a constant of the
    // class, converted to std::string on each read, so there is no setter for it.
    fw.Class<It>("AssetPackageItem")
        .Constructor([](int32_t pid) { return std::make_shared<It>(pid); }, luab::WithDefaults(int32_t{0}))
        .StaticProperty("MainPackagePath", [] { return std::string(It::MainPackagePath); })
        .Property("PackageId", &It::PackageId)
        .Property("PackageItems", &It::PackageItems)
        .Property("Dependencies", &It::Dependencies)
        .Method("AddSubPackagePath", &It::AddSubPackagePath)
        .Method("UpdateSubPackagePath", &It::UpdateSubPackagePath)
        .Method("AddDependency", &It::AddDependency)
        .Method("ForeachPackagePath",
                [](const It& self, std::function<void(std::string)> callback) {
                    // The walk runs even when the script passed no function; the test inside then
                    // skips each path, so a missing callback does nothing instead of raising
                    // std::bad_function_call. The path is handed over by value, giving the script
                    // its own string.
                    self.ForeachPackagePath([&](const std::string& path) {
                        if (callback) callback(path);
                    });
                })
        .Method("ForeachPackageDependencies", [](const It& self, std::function<void(int32_t)> callback) {
            // Same guard as for the paths, here with package ids.
            self.ForeachPackageDependencies([&](int32_t id) {
                if (callback) callback(id);
            });
        });

    using C = AssetPackageConfig;
    // AssetPackageItems and AssetPackagePaths are read through Snapshot, which builds a whole new
    // map each time the property is read. A script that loops over them should read the property
    // once and keep the result, and entries it adds to that map do not reach the configuration.
    // The two Serialize entries differ only in their arguments: one takes no path, the other the
    // path to write to.
    fw.Class<C>("AssetPackageConfig")
        .Constructor<>()
        .Property("PackageConfigVersion", &C::PackageConfigVersion)
        .Property("AssetPackageList", &C::AssetPackageList)
        .Property("AssetSubPackageList", &C::AssetSubPackageList)
        .Property("AssetPackageItems", [](const C& self) { return Snapshot(self.AssetPackageItems); })
        .Property("AssetPackagePaths", [](const C& self) { return Snapshot(self.AssetPackagePaths); })
        .Method("Deserialize", [](C& self, std::string_view buffer) { return self.Deserialize(buffer); })
        .Method("LastDeserializeResult", &C::LastDeserializeResult)
        .Method("IsUsable", &C::IsUsable)
        .Method("Serialize", [](C& self) { self.Serialize(); })
        .Method("Serialize", [](C& self, const std::string& path) { self.Serialize(path); })
        .Method("EditorSerialize", &C::EditorSerialize)
        .StaticMethod("CheckPathPackage", &C::CheckPathPackage)
        .Method("FindPathPackage", &C::FindPathPackage)
        .Method("ToString", &C::ToString);
}

// The two catalogue singletons are process-wide objects the scripts reach by
// their class: every member forwards to the one instance.
void RegisterRegistry(luab::Module& fw) {
    using R = AssetBundleRouting;
    // The key and bundle-name constants are exposed as getters that build a std::string on each
    // read, so scripts can use them but not assign them. Instance methods and static ones are both
    // listed; only the latter are registered with StaticMethod, so a function that changes between
    // the two in C++ must change its registration as well.
    fw.Singleton<R>("AssetBundleRouting")
        .StaticProperty("HOTLOCALSAVEKEY", [] { return std::string(R::HOTLOCALSAVEKEY); })
        .StaticProperty("HOTLOCALMOVEKEY", [] { return std::string(R::HOTLOCALMOVEKEY); })
        .StaticProperty("OpenBgBundleName", [] { return std::string(R::OpenBgBundleName); })
        .Property("OverrideInstall", &R::OverrideInstall)
        .Property("FirstInstall", &R::FirstInstall)
        .Method("Init", &R::Init)
        .Method("OnRealInit", &R::OnRealInit)
        .Method("CompareMainVersion", &R::CompareMainVersion)
        .Method("Reset", &R::Reset)
        .Method("MarkFirstInstall", &R::MarkFirstInstall)
        .Method("MoveTempHotFile", &R::MoveTempHotFile)
        .Method("RoutingPath", &R::RoutingPath)
        .Method("MainVersionInfo", &R::MainVersionInfo)
        .Method("AssetVersion", &R::AssetVersion)
        .Method("PackVersion", &R::PackVersion)
        .StaticMethod("ClearHotFlag", &R::ClearHotFlag)
        .StaticMethod("DeleteTempPath", &R::DeleteTempPath)
        .StaticMethod("DeleteAnyAudioFiles", &R::DeleteAnyAudioFiles)
        .StaticMethod("DeleteTempBgABFiles", &R::DeleteTempBgABFiles)
        .StaticMethod("RoutingOn", &R::RoutingOn)
        .StaticMethod("CompareVersions", &R::CompareVersions);

    using VC = AssetBundleVersionControl;
    // The two Foreach members are lambdas without a self parameter, unlike those of
    // AssetPackageItem, and fetch the instance themselves. The remaining entries bind the class's
    // own functions.
    fw.Singleton<VC>("AssetBundleVersionControl")
        .Method("Initialize", &VC::Initialize)
        .Method("Reset", &VC::Reset)
        .Method("GetAssetBundleInfo", &VC::GetAssetBundleInfo)
        .Method("GetAssetBundleVersionInfo", &VC::GetAssetBundleVersionInfo)
        .Method("ContainAssetBundleVersionInfo", &VC::ContainAssetBundleVersionInfo)
        .Method("LoadAssetBundlerVersionInfo", &VC::LoadAssetBundlerVersionInfo)
        .Method("AddAssetBundleVersionInfo", &VC::AddAssetBundleVersionInfo)
        .Method("OverrideVersionConfig", &VC::OverrideVersionConfig)
        .Method("RemoveAssetBunldeVersionInfo", &VC::RemoveAssetBunldeVersionInfo)
        .Method("OverridePackageConfig", &VC::OverridePackageConfig)
        .Method("GetPackageConfig", &VC::GetPackageConfig)
        .Method("GetPackageConfigVersion", &VC::GetPackageConfigVersion)
        .Method("GetPackagePathItem", &VC::GetPackagePathItem)
        .Method("GetPackageItem", &VC::GetPackageItem)
        .Method(
            "ForeachPackagePathItem",
            [](std::function<void(std::shared_ptr<AssetPackagePath>)> callback) {
                // The entry is passed on as a shared pointer taken by value, so a script that
                // stores it keeps the object alive after the walk has ended. An empty callback is
                // skipped for each entry.
                VC::Instance().ForeachPackagePathItem([&](const std::shared_ptr<AssetPackagePath>& entry) {
                    if (callback) callback(entry);
                });
            })
        .Method("ForeachPackageItem",
                [](std::function<void(std::shared_ptr<AssetPackageItem>)> callback) {
                    // Works like the path walk above, with package items instead of path entries.
                    VC::Instance().ForeachPackageItem([&](const std::shared_ptr<AssetPackageItem>& item) {
                        if (callback) callback(item);
                    });
                })
        .Method("LoadSplitConfig", &VC::LoadSplitConfig)
        .Method("LoadAssetBundleInfo", &VC::LoadAssetBundleInfo)
        .StaticMethod("LoadBundleInfoConfig", &VC::LoadBundleInfoConfig)
        .StaticMethod("DownLoadPathOf", &VC::DownLoadPathOf);
}

void RegisterResources(luab::Module& fw) {
    using W = WaitForLoad;
    // Registered with host::Waiter as its base class. A script can create one itself, and polls it
    // through KeepWaiting before reading LoadObject.
    fw.Class<W, host::Waiter>("WaitForLoad")
        .Constructor<>()
        .Property("LoadObject", &W::LoadObject)
        .Property("bIsEmpty", &W::bIsEmpty)
        .Method("KeepWaiting", &W::KeepWaiting);

    using R = ResManager;
    using Asset = std::shared_ptr<host::Asset>;
    // Instance has a setter as well as a getter, so scripts can replace or clear the published
    // manager; LocalDataManager below offers only the getter. LoadAsy is registered in two forms:
    // with a function it reports through that function and returns nothing to the script, without
    // one it returns what the C++ call returns. The target may be omitted, and an empty reference
    // is then used.
    fw.Class<R, BaseManager>("ResManager")
        .StaticProperty("Instance", &R::Instance, &R::SetInstance)
        .Property("InitFinish", &R::InitFinish)
        .Method("Load",
                [](R& self, const std::string& name, host::AssetKind type) { return self.Load(name, type); })
        .Method(
            "LoadAsy",
            [](R& self, const std::string& path, host::AssetKind type, luab::Ref fun, luab::Ref target) {
                // The function and target references are captured by value because the completion
                // may run after this binding has returned; capturing the parameters by reference
                // would leave them dangling. The copies stay with the completion for as long as it
                // exists.
                self.LoadAsy(path, type,
                             [fun, target](Asset asset) { CallScriptLoadCallback(fun, target, asset); });
            },
            luab::WithDefaults(luab::Ref()))
        .Method("LoadAsy", [](R& self, const std::string& path,
                              host::AssetKind type) { return self.LoadAsy(path, type); })
        .Method("UnLoadAsset", &R::UnLoadAsset)
        .Method("UnLoadAssetBundle", &R::UnLoadAssetBundle)
        .Method("UnLoadAllAssetBundle", &R::UnLoadAllAssetBundle)
        .Method("LoadMapping", &R::LoadMapping)
        .Method("CheckAssetExist", &R::CheckAssetExist)
        .Method("GetDependAssetBundles", &R::GetDependAssetBundles)
        .Method("GetDependAssetBundleWithBundleName", &R::GetDependAssetBundleWithBundleName)
        .Method("LoadAssetBundles", &R::LoadAssetBundles)
        .Method("RegisterAssetBundleLoaded", &R::RegisterAssetBundleLoaded);
}

// Makes a cell from one script value. The type code decides how the value is read, since a Lua
// number alone does not say whether the column is a 32-bit integer, a float or a double. The code
// is stored in the cell unchanged next to the converted value.
std::shared_ptr<TableData> MakeCell(uint8_t key, const luab::Value& value) {
    using F = Table::FILETYPE;
    switch (static_cast<F>(key)) {
        case F::INT:
            // The explicit cast selects the constructor for 32-bit integers; the case below reads
            // the same way but keeps 64 bits, so ids or counters beyond 2147483647 belong under
            // INT64.
            return std::make_shared<TableData>(key, static_cast<int32_t>(value.AsInteger()));
        case F::INT64:
            return std::make_shared<TableData>(key, static_cast<int64_t>(value.AsInteger()));
        case F::FLOAT:
            // Narrowed from double to float, so a value such as 0.1 is rounded to the nearest
            // float and no longer compares equal to the Lua number it came from.
            return std::make_shared<TableData>(key, static_cast<float>(value.AsNumber()));
        case F::DOUBLE:
            return std::make_shared<TableData>(key, value.AsNumber());
        case F::BOOL:
            return std::make_shared<TableData>(key, value.AsBool());
        case F::STRING:
            return std::make_shared<TableData>(key, value.AsString());
        default:
            // Reached for array codes and for numbers outside the enum. Throwing here keeps a cell
            // from being made whose code does not match its content; integer lists have their own
            // constructor in RegisterTables.
            throw std::invalid_argument("TableData from a script takes a scalar type code (0 to 5)");
    }
}

void RegisterTables(luab::Module& fw) {
    using D = TableData;
    // The first constructor goes through MakeCell and its check of the type code; the second takes
    // a list of integers and passes the code on as given, so the script must supply one that fits
    // a list. String and array readers return copies, or an empty optional when the accessor gives
    // null, which lets a script read a cell without first testing its type.
    fw.Class<D>("TableData")
        .Constructor(&MakeCell)
        .Constructor(
            [](uint8_t key, std::vector<int32_t> list) { return std::make_shared<D>(key, std::move(list)); })
        .Property("Key", &D::Key)
        .Method("Int", &D::Int)
        .Method("Int64", &D::Int64)
        .Method("Float", &D::Float)
        .Method("Double", &D::Double)
        .Method("Bool", &D::Bool)
        .Method("String", [](const D& self) { return Copy(self.String()); })
        .Method("IntArray", [](const D& self) { return Copy(self.IntArray()); })
        .Method("FloatArray", [](const D& self) { return Copy(self.FloatArray()); })
        .Method("BoolArray",
                [](const D& self) -> std::optional<std::vector<bool>> { return Copy(self.BoolArray()); })
        .Method("StringArray", [](const D& self) { return Copy(self.StringArray()); })
        .Method("ToString", &D::ToString)
        .Method("Dispose", &D::Dispose);

    using Rec = TableRecord;
    // Get, HasValue, AddValue and MainKey are wrapped in lambdas with a std::string key, which
    // fixes the signature scripts see. MainKey is one overloaded name in C++ and is split here
    // into the getter and setter of a single property. AddValue takes the cell as a shared pointer
    // and moves it into the record, while the script's own reference stays valid.
    fw.Class<Rec>("TableRecord")
        .Constructor([](int capacity) { return std::make_shared<Rec>(capacity); }, luab::WithDefaults(0))
        .Method("Get", [](const Rec& self, const std::string& column) { return self.Get(column); })
        .Method("HasValue", [](const Rec& self, const std::string& column) { return self.HasValue(column); })
        .Method("AddValue", [](Rec& self, const std::string& column,
                               std::shared_ptr<D> cell) { self.AddValue(column, std::move(cell)); })
        .Property(
            "MainKey", [](const Rec& self) { return self.MainKey(); },
            [](Rec& self, std::string key) { self.MainKey(std::move(key)); })
        .Method("Dispose", &Rec::Dispose);

    using T = Table;
    // Construction without arguments and with a capacity are separate entries, so the first uses
    // the class's default constructor and not a capacity of 0. query and contains are each
    // registered for an integer id and for a string key. The name, key and value lists are copied
    // on each call, so they stay as they were when the table is later cleared, and a loop should
    // fetch them once.
    fw.Class<T>("Table")
        .Constructor([] { return std::make_shared<T>(); })
        .Constructor([](int capacity) { return std::make_shared<T>(capacity); })
        .Property("Name", &T::Name)
        .Method("GetNameList", [](const T& self) { return Copy(self.GetNameList()); })
        .Method("count", &T::count)
        .Method("query", [](const T& self, int32_t id) { return self.query(id); })
        .Method("query", [](const T& self, const std::string& key) { return self.query(key); })
        .Method("queryIndex", &T::queryIndex)
        .Method("contains", [](const T& self, int32_t id) { return self.contains(id); })
        .Method("contains", [](const T& self, const std::string& key) { return self.contains(key); })
        .Method("clear", &T::clear)
        .Method("keys", [](const T& self) { return Copy(self.keys()); })
        .Method("values", [](const T& self) { return Copy(self.values()); })
        .Method("GetValueArray", &T::GetValueArray)
        .Method("Dispose", &T::Dispose);

    using M = LocalDataManager;
    // LoadDicFromeMemory receives the script's bytes and passes on a span over them without
    // copying. The span is valid only during the call, so whatever the loader keeps must be copied
    // out of it.
    fw.Class<M, BaseManager>("LocalDataManager")
        .StaticProperty("Instance", &M::Instance)
        .Method("GetTable", &M::GetTable)
        .Method("RawGetTable", &M::RawGetTable)
        .Method("GetDicTable", &M::GetDicTable)
        .StaticMethod(
            "LoadDicFromeMemory",
            [](const luab::Bytes& bytes) { return M::LoadDicFromeMemory(std::span<const uint8_t>(bytes)); })
        .Method("LoadUIConfig", &M::LoadUIConfig)
        .Method("AddTable", &M::AddTable);
}

}  // namespace

void CallScriptLoadCallback(const luab::Ref& fun, const luab::Ref& target,
                            const std::shared_ptr<host::Asset>& asset) {
    // A null asset is passed as a default-constructed Value, not left out, so the script function
    // always gets one argument and can test it to notice a failed load. Wrapping a null pointer as
    // an object would hide that case.
    luab::Callback(fun, target).Call({asset ? luab::Value::Object(asset) : luab::Value()});
}

// Fills the module for one Lua state; a further state needs its own call, since the registrations
// go to the state passed in.
void RegisterContentBindings(luab::State& state) {
    luab::Module fw(state, "FrameWork");
    // Enums go first, ahead of the classes whose properties and methods use them.
    RegisterEnums(fw);
    // Also registers AssetBundleVersionInfo, which is why that function has no call of its own
    // here.
    RegisterRecords(fw);
    RegisterPackages(fw);
    RegisterRegistry(fw);
    RegisterResources(fw);
    RegisterTables(fw);
}

}  // namespace FrameWork
