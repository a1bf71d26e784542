-- wrk script: 80 % sync pulls, 20 % section reports (PULL_SHARE, 0 to 1, sets
-- the share of pulls), spread over the
-- accounts whose tokens are in $TOKENS (one a line). With $STATIC set, every
-- request is a GET of that path instead (the static file the mix is measured
-- against).
local static = os.getenv("STATIC")
local pullShare = tonumber(os.getenv("PULL_SHARE") or "0.8")
local tokens = {}
if not static then
  for line in io.lines(os.getenv("TOKENS")) do tokens[#tokens + 1] = line end
end

request = function()
  if static then return wrk.format("GET", static) end
  local t = tokens[math.random(#tokens)]
  if math.random() < pullShare then
    return wrk.format("GET", "/api/v1/sync/pull", { ["Authorization"] = "Bearer " .. t })
  end
  local stage = math.random(1, 24)
  local body = string.format('{"stage":"stage_%02d","section":"%d.%d"}', stage, stage, math.random(1, 12))
  return wrk.format("POST", "/api/v1/content/read",
    { ["Authorization"] = "Bearer " .. t, ["Content-Type"] = "application/json" }, body)
end

done = function(summary, latency, requests)
  io.write(string.format("RESULT %.0f req/s, p50 %.2f ms, p99 %.2f ms, max %.2f ms, %d requests, %d time-outs,"
    .. " %d other socket errors, %d non-2xx\n",
    summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000,
    latency:percentile(99) / 1000, latency.max / 1000, summary.requests, summary.errors.timeout,
    summary.errors.connect + summary.errors.read + summary.errors.write, summary.errors.status))
end
