#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include "MarlExt.h"

TEST(MoveIndexes, MovedElementsEndUpBeforeTheTarget) {
    struct Case {
        std::vector<int> indexes;
        int target;
        QString expected;
    };
    const Case cases[] = {
        {{3}, 1, "ADBC"},    {{0, 1}, 4, "CDAB"},
        {{2, 0}, 1, "CABD"},                      // target 1 less the one index below it: insertion point 0
        {{1}, 4, "ACDB"},                         // the target may equal the count: the end
        {{0}, 0, "ABCD"},    {{3, 3}, 0, "DABC"}, // an index listed twice moves once
        {{}, 2, "ABCD"},
    };
    for (const Case& c : cases) {
        QList<QChar> list{'A', 'B', 'C', 'D'};
        moveIndexes(list, c.indexes, c.target);
        EXPECT_EQ(QString(list.constData(), list.size()), c.expected) << c.target;
    }
}

TEST(MoveIndexes, MovesByPositionSoEqualValuesAreKept) {
    std::vector<QString> list{"same", "other", "same", "same"};
    moveIndexes(list, std::vector<int>{0}, 3);
    EXPECT_EQ(list, (std::vector<QString>{"other", "same", "same", "same"}));
}

TEST(MoveIndexes, RejectsPositionsOutsideTheList) {
    std::vector<int> list{1, 2, 3};
    EXPECT_THROW(moveIndexes(list, std::vector<int>{3}, 0), std::out_of_range);
    EXPECT_THROW(moveIndexes(list, std::vector<int>{-1}, 0), std::out_of_range);
    EXPECT_THROW(moveIndexes(list, std::vector<int>{0}, 4), std::out_of_range);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3})) << "untouched";
}
