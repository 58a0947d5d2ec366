-- wrk script: table reads only.
done = dofile(os.getenv("ASTRAL_WRK_DIR") .. "/summary.lua")
