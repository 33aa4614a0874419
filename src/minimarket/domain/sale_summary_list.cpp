/*
 * Stores summaries oldest first in fixed-size blocks, while positions count from the newest. Every
 * block but the last is full, which lets a position be found by division alone; the builder and
 * both copying functions keep it so.
 */
#include "minimarket/domain/sale_summary_list.h"

void SaleSummaryList::Builder::reserve(std::size_t count) {
    // One slot more than the full blocks, for a partly filled last one: 5000 summaries need 2.
    _blocks.reserve(count / blockSize + 1);
}

void SaleSummaryList::Builder::addNewer(const SaleSummary& summary) {
    if (!_open) {
        _open = std::make_shared<Block>();
        _open->reserve(blockSize);
    }
    _open->push_back(summary);
    ++_size;
    if (_open->size() == blockSize) {
        _blocks.push_back(std::move(_open));
        _open.reset();
    }
}

SaleSummaryList SaleSummaryList::Builder::build() && {
    if (_open) {
        _blocks.push_back(std::move(_open));
        _open.reset();
    }
    const std::size_t size = _size;
    _size = 0;
    return SaleSummaryList(std::make_shared<const Blocks>(std::move(_blocks)), size);
}

SaleSummaryList SaleSummaryList::withNewest(const SaleSummary& summary) const {
    auto blocks = _blocks ? std::make_shared<Blocks>(*_blocks) : std::make_shared<Blocks>();
    auto newest = std::make_shared<Block>();
    newest->reserve(blockSize);
    // A remainder of 0 means that the last block is full or there is none, so the summary starts a
    // new block.
    if (_size % blockSize != 0) {
        // The last block has room: a copy of it takes the summary, the other blocks stay shared.
        *newest = *blocks->back();
        blocks->pop_back();
    }
    newest->push_back(summary);
    blocks->push_back(std::move(newest));
    return SaleSummaryList(std::move(blocks), _size + 1);
}

SaleSummaryList SaleSummaryList::withReplaced(std::size_t position, const SaleSummary& summary) const {
    // Of 5000 summaries, position 0 is 4999 from the oldest: block 1, offset 903. The position
    // must be below size().
    const std::size_t fromOldest = _size - 1 - position;
    auto blocks = std::make_shared<Blocks>(*_blocks);
    // A reference into the copied table, so assigning to it leaves this list's own table as it
    // was.
    auto& shared = (*blocks)[fromOldest / blockSize];
    auto changed = std::make_shared<Block>();
    changed->reserve(blockSize);
    *changed = *shared;
    (*changed)[fromOldest % blockSize] = summary;
    shared = std::move(changed);
    return SaleSummaryList(std::move(blocks), _size);
}
