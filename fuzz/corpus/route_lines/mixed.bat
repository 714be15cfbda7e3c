REM a comment line
route add 10.0.0.0 mask 255.0.0.0 0.0.0.0
ROUTE ADD 10.1.2.0 MASK 255.255.255.0
Route Add 10.1.2.3 Mask 255.255.255.255
route add 192.168.1.0 mask 255.0.255.0 0.0.0.0
route add 1,2,3,4 mask 255.255.255.0


route  add 1.2.3.4 mask 255.255.255.0
route add 0.0.0.0 mask 0.0.0.0
xx route ADD 172.16.0.0 MASK 255.240.0.0 yy
route add 10.1.2.0 mask 255.255.255.0
