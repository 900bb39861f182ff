// Where the slalom levels sit in the build list: level n has build index
// n + firstLevelIndex - 1, for n from 1 to levelCount.
#pragma once

#include "platform/core/registry.h"

struct LevelData {
    static constexpr const char* kRecordName = "LevelData";
    int firstLevelIndex = 0;  // build index of level 1
    int levelCount = 0;

    // The level number of a build index: -1 past the last level.
    int levelNumberOf(int buildIndex) const {
        const int n = buildIndex - firstLevelIndex + 1;
        return n > levelCount ? -1 : n;
    }
    int buildIndexOf(int levelNumber) const { return levelNumber + firstLevelIndex - 1; }

    static void bind(eng::RecordBuilder<LevelData>& b) {
        b.field("firstLevelIndex", &LevelData::firstLevelIndex).field("levelCount", &LevelData::levelCount);
    }
};
