// The resource registry: the list of named content files (res.xml) whose objects
// are loaded on first request and dropped when nobody else holds them.
#pragma once

namespace Tolva {

class Resources {
public:
    static Resources *Instance();

    // Reads the resource list res.xml; answers whether it was read.
    bool LoadList();
    // Unloads every object that only the registry still holds.
    void UnloadUnused();

private:
    Resources() = default;
};

} // namespace Tolva
