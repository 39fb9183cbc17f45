#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace velto {

// A growable array kept in fixed blocks: growing never copies what is stored and never
// needs twice the memory for a moment, which matters for 100,000-row datasets. The first
// block grows from small, so the many one-row datasets stay small too.
template <typename T, int Shift = 12>
class ChunkedVector
{
public:
    static constexpr std::size_t BlockSize = std::size_t(1) << Shift;

    void push_back(const T &value)
    {
        if (m_size == m_room) [[unlikely]]
            grow();
        m_blocks.back()[m_size & (BlockSize - 1)] = value;
        ++m_size;
    }
    T &operator[](std::size_t i) { return m_blocks[i >> Shift][i & (BlockSize - 1)]; }
    const T &operator[](std::size_t i) const { return m_blocks[i >> Shift][i & (BlockSize - 1)]; }
    std::size_t size() const { return m_size; }
    void clear()
    {
        m_blocks.clear();
        m_size = 0;
        m_room = 0;
    }
    // Empty, the first block's room kept for what comes next when it holds no more than
    // `keep` values (a large one is let go rather than held by an empty array).
    void clearKeepingFirstBlock(std::size_t keep)
    {
        if (m_blocks.empty() || m_blocks.front().capacity() > keep) {
            clear();
            return;
        }
        m_blocks.resize(1);
        m_size = 0;
        m_room = m_blocks.front().size();
    }
    std::size_t memoryBytes() const
    {
        std::size_t n = m_blocks.capacity() * sizeof(std::vector<T>);
        for (const auto &b : m_blocks)
            n += b.capacity() * sizeof(T);
        return n;
    }

private:
    // Every block is full but the last, whose size is its room.
    void grow()
    {
        if (m_blocks.empty())
            m_blocks.emplace_back(8);
        else if (m_blocks.back().size() < BlockSize)
            m_blocks.back().resize(std::min(m_blocks.back().size() * 2, BlockSize));
        else
            m_blocks.emplace_back(BlockSize);
        m_room = (m_blocks.size() - 1) * BlockSize + m_blocks.back().size();
    }

    std::vector<std::vector<T>> m_blocks;
    std::size_t m_size = 0;
    std::size_t m_room = 0;
};

} // namespace velto
