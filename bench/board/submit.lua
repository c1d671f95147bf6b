-- wrk: posts the games of a pack file written by board_games, each game once; thread i of n
-- takes every n-th game. Counts the answers by status; reports req/s and latencies.
--   wrk -s submit.lua URL -- PACKFILE THREADS
local threads = {}
local created = 0

function setup(thread)
  thread:set("id", created)
  created = created + 1
  table.insert(threads, thread)
end

local games, next_game = {}, 1

function init(args)
  local pack, count = args[1], tonumber(args[2])
  local f = assert(io.open(pack, "rb"))
  local data = f:read("*a")
  f:close()
  local at, n = 1, 0
  while at + 3 <= #data do
    local b1, b2, b3, b4 = data:byte(at, at + 3)
    local size = b1 + b2 * 256 + b3 * 65536 + b4 * 16777216
    if n % count == id then table.insert(games, data:sub(at + 4, at + 3 + size)) end
    at, n = at + 4 + size, n + 1
  end
  statuses, exhausted = {}, 0
end

local headers = { ["Content-Type"] = "application/octet-stream" }

function request()
  local body = games[next_game]
  if body == nil then
    -- out of games: a cheap request, counted apart so the figures can be refused
    exhausted = exhausted + 1
    return wrk.format("GET", "/api/v1/")
  end
  local path = "/api/v1/scores?name=Bot%20" .. id .. "-" .. next_game
  next_game = next_game + 1
  return wrk.format("POST", path, headers, body)
end

function response(status, headers, body)
  statuses[status] = (statuses[status] or 0) + 1
end

function done(summary, latency, requests)
  local total, ok, exh = {}, 0, 0
  for _, t in ipairs(threads) do
    local s = t:get("statuses")
    for k, v in pairs(s) do total[k] = (total[k] or 0) + v end
    exh = exh + t:get("exhausted")
  end
  local seconds = summary.duration / 1e6
  local parts = {}
  for k, v in pairs(total) do table.insert(parts, k .. ":" .. v) end
  table.sort(parts)
  io.write(string.format("RESULT requests=%d seconds=%.2f per_second=%.1f created_per_second=%.1f " ..
                         "p50_ms=%.2f p99_ms=%.2f statuses=%s exhausted=%d socket_errors=%d\n",
                         summary.requests, seconds, summary.requests / seconds, (total[201] or 0) / seconds,
                         latency:percentile(50) / 1000, latency:percentile(99) / 1000,
                         table.concat(parts, ","), exh,
                         summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout))
end
