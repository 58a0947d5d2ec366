-- Shared wrk `done` hook: one line with the figures the load test reports.
return function(summary, latency, requests)
  local e = summary.errors
  local failed = e.connect + e.read + e.write + e.status + e.timeout
  io.write(string.format("requests: %d  per second: %.0f  p50: %.2f ms  p99: %.2f ms  max: %.2f ms  errors: %d\n",
    summary.requests, summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000,
    latency:percentile(99) / 1000, latency.max / 1000, failed))
end
