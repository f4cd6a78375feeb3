// The common base of objects that the suite's owning lists hold and free.
#pragma once

namespace kv {

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
};

} // namespace kv
