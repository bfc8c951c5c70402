#pragma once

#include "document/salesranking.h"

#include <QChartView>

// The bar chart beside the sales analysis: the largest amounts of the range, the largest on top.
class SalesChart : public QChartView
{
    Q_OBJECT

public:
    explicit SalesChart(QWidget *parent = nullptr);

    // Replaces the bars; title names what is ranked.
    void ShowRanking(const QList<SalesRanking::Entry> &ranking, const QString &title);
    // No bars, as before the first query.
    void Clear();
    bool isEmpty() const;
    // Writes the chart as it is shown to a PNG file; raises PelloraError naming the file on failure.
    void SaveAsPng(const QString &file);
};
