#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace FrameWork {

// One typed cell of a data table. `key` is the column's type code; the value
// is held as what the cell was made from (the constructors do not check the
// code against the value kind). Each accessor answers its own kind and the
// zero value of that kind otherwise (0, false, or null for strings and lists),
// so Int() of a string cell is 0.
class TableData {
public:
    using Value = std::variant<int32_t, int64_t, float, double, std::string, bool, std::vector<int32_t>,
                               std::vector<float>, std::vector<bool>, std::vector<std::string>>;

    TableData(uint8_t key, int32_t value) : key(key), value(value) {}
    TableData(uint8_t key, int64_t value) : key(key), value(value) {}
    TableData(uint8_t key, float value) : key(key), value(value) {}
    TableData(uint8_t key, double value) : key(key), value(value) {}
    TableData(uint8_t key, std::string value) : key(key), value(std::move(value)) {}
    // Without it a literal would pick the bool constructor.
    TableData(uint8_t key, const char* value) : key(key), value(std::string(value)) {}
    TableData(uint8_t key, bool value) : key(key), value(value) {}
    TableData(uint8_t key, std::vector<int32_t> value) : key(key), value(std::move(value)) {}
    TableData(uint8_t key, std::vector<float> value) : key(key), value(std::move(value)) {}
    TableData(uint8_t key, std::vector<bool> value) : key(key), value(std::move(value)) {}
    TableData(uint8_t key, std::vector<std::string> value) : key(key), value(std::move(value)) {}

    uint8_t Key() const { return key; }
    const Value& GetValue() const { return value; }

    int32_t Int() const { return Scalar<int32_t>(); }
    int64_t Int64() const { return Scalar<int64_t>(); }
    float Float() const { return Scalar<float>(); }
    double Double() const { return Scalar<double>(); }
    bool Bool() const { return Scalar<bool>(); }
    const std::string* String() const { return std::get_if<std::string>(&value); }
    const std::vector<int32_t>* IntArray() const { return std::get_if<std::vector<int32_t>>(&value); }
    const std::vector<float>* FloatArray() const { return std::get_if<std::vector<float>>(&value); }
    const std::vector<bool>* BoolArray() const { return std::get_if<std::vector<bool>>(&value); }
    const std::vector<std::string>* StringArray() const {
        return std::get_if<std::vector<std::string>>(&value);
    }

    // Numbers in decimal (floats in their shortest exact form), strings as
    // they are, bools "True"/"False", lists as their elements joined by '|'.
    std::string ToString() const;
    // Empties a list value; other values stay.
    void Dispose();

private:
    template <class T>
    T Scalar() const {
        const T* held = std::get_if<T>(&value);
        return held ? *held : T{};
    }

    uint8_t key;
    Value value;
};

}  // namespace FrameWork
