-- wrk: reads one path over and over; reports req/s, latencies and non-2xx answers.
function done(summary, latency, requests)
  local seconds = summary.duration / 1e6
  io.write(string.format("RESULT requests=%d seconds=%.2f per_second=%.1f p50_ms=%.2f p99_ms=%.2f " ..
                         "non2xx=%d socket_errors=%d\n",
                         summary.requests, seconds, summary.requests / seconds,
                         latency:percentile(50) / 1000, latency:percentile(99) / 1000, summary.errors.status,
                         summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout))
end
