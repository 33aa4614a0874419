#pragma once

#include "minimarket/domain/sale_summary.h"

#include <cstddef>
#include <memory>
#include <vector>

// Sale summaries, newest first, as an immutable value that is cheap to copy and to change. The summaries
// live in blocks that the lists made from one another share: adding the newest sale, or replacing one,
// copies one block and the table of blocks, never the whole history.
class SaleSummaryList {
public:
    // Builds a list from its summaries given oldest first.
    class Builder {
    public:
        void reserve(std::size_t count);
        void addNewer(const SaleSummary& summary);
        SaleSummaryList build() &&;

    private:
        std::vector<std::shared_ptr<const std::vector<SaleSummary>>> _blocks;
        std::shared_ptr<std::vector<SaleSummary>> _open;
        std::size_t _size = 0;
    };

    SaleSummaryList() = default;

    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    // Position 0 is the newest sale.
    const SaleSummary& operator[](std::size_t position) const {
        const std::size_t fromOldest = _size - 1 - position;
        return (*(*_blocks)[fromOldest / blockSize])[fromOldest % blockSize];
    }
    const SaleSummary& front() const { return (*this)[0]; }

    // This list with a newer sale in front.
    SaleSummaryList withNewest(const SaleSummary& summary) const;
    // This list with the summary at the position replaced.
    SaleSummaryList withReplaced(std::size_t position, const SaleSummary& summary) const;

    // Whether both are the very same list, not merely equal ones.
    bool isSameAs(const SaleSummaryList& other) const {
        return _blocks == other._blocks && _size == other._size;
    }

private:
    using Block = std::vector<SaleSummary>;
    using Blocks = std::vector<std::shared_ptr<const Block>>;

    // 4096 summaries of 88 bytes: a third of a megabyte copied for a change at the most.
    static constexpr std::size_t blockSize = 4096;

    SaleSummaryList(std::shared_ptr<const Blocks> blocks, std::size_t size)
        : _blocks(std::move(blocks))
        , _size(size) {}

    std::shared_ptr<const Blocks> _blocks;
    std::size_t _size = 0;
};
