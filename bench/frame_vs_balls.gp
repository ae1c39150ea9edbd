# The frame time against the number of balls, one line per configuration, from the sweep that
# scripts/bench.sh runs; it names the configurations of the sweep, in its order, in `configurations`
# (gnuplot -e "configurations='A B C D'").
set terminal pngcairo size 900,560 font ",11"
set output "docs/frame-vs-balls.png"
set title "Whole frame (six workers per sub-step, fast contact pass) on piles of base-radius balls"
set xlabel "balls"
set ylabel "ms per frame"
set key left top
set grid
set yrange [0:*]
set arrow from graph 0, first 50 to graph 1, first 50 nohead dashtype 2 lc rgb "#888888"
plot for [i=0:words(configurations) - 1] "bench/results/frame-vs-balls.dat" index i using 1:2 with linespoints pt 7 ps 0.8 \
     title "configuration ".word(configurations, i + 1)
