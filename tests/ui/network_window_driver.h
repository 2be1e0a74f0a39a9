// What the tests of the network window share: a grid placed on its rows and
// columns, so that a click can find its nodes, and a field typed into as a
// user types, its old text selected and replaced.
#pragma once

#include <cstdint>

#include <QLineEdit>
#include <QString>
#include <QtTest>

#include "graph/general_network.h"
#include "tests/graph/frontier_fixtures.h"

namespace velmira_test {

// A rows x columns grid placed on its rows and columns.
inline velmira::GeneralNetwork PlacedGrid(int32_t rows, int32_t columns)
{
    velmira::GeneralNetwork network = velmira::Grid(rows, columns, 1e-5, 2e-5);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            velmira::GeneralNode& node = network.nodes[size_t(r * columns + c)];
            node.x = c;
            node.y = r;
        }
    return network;
}

inline void TypeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

}  // namespace velmira_test
