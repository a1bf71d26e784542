-- wrk script: 80 % sync pulls, 20 % section reports, spread over the
-- accounts whose tokens are in $TOKENS (one a line).
local tokens = {}
for line in io.lines(os.getenv("TOKENS")) do tokens[#tokens + 1] = line end

local counter = 0
request = function()
  counter = counter + 1
  local t = tokens[math.random(#tokens)]
  if math.random() < 0.8 then
    return wrk.format("GET", "/api/v1/sync/pull", { ["Authorization"] = "Bearer " .. t })
  end
  local stage = math.random(1, 24)
  local body = string.format('{"stage":"stage_%02d","section":"%d.%d"}', stage, stage, math.random(1, 12))
  return wrk.format("POST", "/api/v1/content/read",
    { ["Authorization"] = "Bearer " .. t, ["Content-Type"] = "application/json" }, body)
end

done = function(summary, latency, requests)
  io.write(string.format("requests %d, errors %d (status %d), %.0f req/s, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
    summary.requests, summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout,
    summary.errors.status, summary.requests / (summary.duration / 1e6),
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, latency.max / 1000))
end
