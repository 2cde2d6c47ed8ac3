// Cutting hostile and ordinary texts into tokens: the cost must grow with the text's length, not
// with its square, whatever the number of unclosed "<" and quotes. One tokenizer and one token
// list serve every iteration, so that the figures are the cutting's own and not those of fresh
// memory (a new list of 64 k tokens costs page faults that grow faster than the text).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "objects/TextMarkup.h"

static void BM_UnclosedBrackets(benchmark::State& state)
{
    const std::string text(static_cast<std::size_t>(state.range(0)), '<');
    Objects::TextTokenizer tokenizer;
    std::vector<std::string> tokens;
    for (auto _ : state) {
        tokenizer.Tokenize(text, tokens);
        benchmark::DoNotOptimize(tokens.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UnclosedBrackets)->RangeMultiplier(4)->Range(1000, 64000)->Complexity()->Unit(benchmark::kMillisecond);

static void BM_BracketsAndQuotes(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < state.range(0); ++i) text += i % 7 == 3 ? "\"<" : "<a";
    Objects::TextTokenizer tokenizer;
    std::vector<std::string> tokens;
    for (auto _ : state) {
        tokenizer.Tokenize(text, tokens);
        benchmark::DoNotOptimize(tokens.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BracketsAndQuotes)->RangeMultiplier(4)->Range(1000, 64000)->Complexity()->Unit(benchmark::kMillisecond);

static void BM_OrdinaryPage(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 20; ++i) text += "今日は<ruby value=\"あした\">明日</ruby>の話をしよう。<br>";
    for (auto _ : state) benchmark::DoNotOptimize(Objects::TokenizeText(text));
}
BENCHMARK(BM_OrdinaryPage);

BENCHMARK_MAIN();
